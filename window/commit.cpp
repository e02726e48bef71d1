// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_termika.h"

#include "dialogs.h"
#include "list_box.h"
#include "recovery_copy.h"
#include "text_box.h"

void frmTermika::cmdEnde_Click()
{
    if (vorgang_offen == rt::False) {
        programm_beenden();
        return;
    }

    if (modus == Erfassen) {
        if (begriff_schon_da() == rt::True)
            return;
        if (tabelle.anzahl >= MAX_SAETZE) {
            rt::msgBox(QStringLiteral("Es kann kein Satz mehr gespeichert werden"), rt::OkOnly);
        } else {
            tabelle.satz_anhaengen(txtBegriff->text(), txtErklaerung->text());
            kopie_anlegen();
            rt::msgBox(QStringLiteral("Datensatz zum Begriff ") + txtBegriff->text()
                           + QStringLiteral(" wurde übernommen!"),
                       rt::OkOnly);
            if (tabelle.anzahl == MAX_SAETZE)
                rt::msgBox(QStringLiteral("Dies ist der letzte Satz, der gespeichert werden kann"), rt::OkOnly);
            liste_fuellen();
        }
        txtBegriff->setText(QString());
        txtErklaerung->setText(QString());
        txtBegriff->setFocus();
        geaendert = rt::True;
    } else if (modus == Aendern) {
        tabelle.satz_ersetzen(satz_nr, txtBegriff->text(), txtErklaerung->text());
        liste_fuellen();
        kopie_anlegen();
        rt::msgBox(QStringLiteral("geänderter Datensatz zum Begriff ") + rt::rtrim(txtBegriff->text())
                       + QStringLiteral(" wurde übernommen!"),
                   rt::OkOnly, QStringLiteral("Datemsatzänderung"));
        geaendert = rt::True;
        lstBegriffe->setEnabled(true);
        lstBegriffe->setListIndex(0);
        felder_leeren_und_sperren();
    } else if (modus == Loeschen) {
        antwort = std::int16_t(rt::msgBox(QStringLiteral("Wollen Sie diesen Datensatz\r\nwirklich löschen?"), rt::YesNo,
                                          QStringLiteral("Löschung eines Datensatzes")));
        if (antwort != rt::AnswerYes)
            return;
        tabelle.satz_loeschen(satz_nr);
        liste_fuellen();
        kopie_anlegen();
        rt::msgBox(QStringLiteral("Datensatz zum Begriff ") + rt::rtrim(txtBegriff->text())
                       + QStringLiteral(" wurde gelöscht!"),
                   rt::OkOnly, QStringLiteral("Datemsatlöschung"));
        geaendert = rt::True;
        if (tabelle.anzahl <= 0) {
            lstBegriffe->setEnabled(false);
        } else {
            lstBegriffe->setEnabled(true);
            lstBegriffe->setListIndex(0);
        }
        felder_leeren_und_sperren();
    }
}

rt::Boolean frmTermika::begriff_schon_da()
{
    rt::Boolean ergebnis = rt::False;
    const rt::Integer bis = tabelle.anzahl;
    for (rt::Integer k = 1; k <= bis; k += 1) {
        if (begriffe_gleich(tabelle.daten(k).begriff.text(), txtBegriff->text())) {
            rt::msgBox(QStringLiteral("Der Begriff befindet sich bereits in der Liste!"), rt::OkOnly);
            ergebnis = rt::True;
            break;
        }
    }
    return ergebnis;
}

// Without the copy the committed entries are safe only once saved. The user
// is told when that begins, and again only after a copy was written in
// between.
void frmTermika::kopie_anlegen()
{
    if (kopie_schreiben(tabelle)) {
        kopie_fehlt = rt::False;
        return;
    }
    if (kopie_fehlt == rt::True)
        return;
    kopie_fehlt = rt::True;
    rt::msgBox(QStringLiteral("Die übernommenen Änderungen konnten nicht zusätzlich gesichert werden.\r\nSie sind "
                              "erst sicher, wenn sie beim Beenden gespeichert werden."),
               rt::OkOnly);
}
