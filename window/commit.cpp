// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_termika.h"

#include "dialogs.h"
#include "list_box.h"
#include "recovery_copy.h"
#include "text_box.h"

// Carries out the operation pending in the current mode, or runs the quit sequence when
// vorgang_offen says there is none. A commit changes the table and tries to write the recovery
// copy before it confirms. The confirmation reads the term from its box, so the boxes are emptied
// only afterwards; emptying them sets off their Change procedures, which clear vorgang_offen. A
// duplicate term or a declined deletion returns early, leaving the boxes filled and the operation
// pending.
void frmTermika::cmdEnde_Click()
{
    if (vorgang_offen == rt::False) {
        runQuitSequence();
        return;
    }

    if (modus == Erfassen) {
        if (begriff_schon_da() == rt::True)
            return;
        if (tabelle.anzahl >= MAX_SAETZE) {
            rt::showMessage(QStringLiteral("Es kann kein Satz mehr gespeichert werden"), rt::OkButton);
        } else {
            tabelle.satz_anhaengen(txtBegriff->text(), txtErklaerung->text());
            keepRecoveryCopy();
            rt::showMessage(QStringLiteral("Datensatz zum Begriff ") + txtBegriff->text()
                                + QStringLiteral(" wurde übernommen!"),
                            rt::OkButton);
            // The append may just have taken the last free place: with anzahl at MAX_SAETZE - 1
            // before it, this notice follows, and the next commit in this mode meets the refusal
            // above.
            if (tabelle.anzahl == MAX_SAETZE)
                rt::showMessage(QStringLiteral("Dies ist der letzte Satz, der gespeichert werden kann"), rt::OkButton);
            liste_fuellen();
        }
        txtBegriff->setText(QString());
        txtErklaerung->setText(QString());
        txtBegriff->setFocus();
        geaendert = rt::True;
    } else if (modus == Aendern) {
        tabelle.satz_ersetzen(satz_nr, txtBegriff->text(), txtErklaerung->text());
        liste_fuellen();
        keepRecoveryCopy();
        rt::showMessage(QStringLiteral("geänderter Datensatz zum Begriff ") + rt::rtrim(txtBegriff->text())
                            + QStringLiteral(" wurde übernommen!"),
                        rt::OkButton, QStringLiteral("Datemsatzänderung"));
        geaendert = rt::True;
        lstBegriffe->setEnabled(true);
        lstBegriffe->setListIndex(0);
        clearAndDisableBoxes();
    } else if (modus == Loeschen) {
        antwort = std::int16_t(rt::showMessage(QStringLiteral("Wollen Sie diesen Datensatz\r\nwirklich löschen?"),
                                               rt::YesNoButtons, QStringLiteral("Löschung eines Datensatzes")));
        if (antwort != rt::AnswerYes)
            return;
        tabelle.satz_loeschen(satz_nr);
        liste_fuellen();
        keepRecoveryCopy();
        // The record has left the table by now; its term is still in the box, which must not be
        // emptied before this message.
        rt::showMessage(QStringLiteral("Datensatz zum Begriff ") + rt::rtrim(txtBegriff->text())
                            + QStringLiteral(" wurde gelöscht!"),
                        rt::OkButton, QStringLiteral("Datemsatlöschung"));
        geaendert = rt::True;
        // Deleting the only record takes anzahl from 1 to 0, and an empty list has no row 0 to
        // select.
        if (tabelle.anzahl <= 0) {
            lstBegriffe->setEnabled(false);
        } else {
            lstBegriffe->setEnabled(true);
            lstBegriffe->setListIndex(0);
        }
        clearAndDisableBoxes();
    }
}

// Compares the typed term with records 1 to anzahl and stops at the first match; an empty table
// gives False. The user is told here, so the caller only has to return.
rt::Boolean frmTermika::begriff_schon_da()
{
    rt::Boolean found = rt::False;
    const rt::Integer last = tabelle.anzahl;
    for (rt::Integer k = 1; k <= last; k += 1) {
        if (sameTerm(tabelle.daten(k).begriff.text(), txtBegriff->text())) {
            rt::showMessage(QStringLiteral("Der Begriff befindet sich bereits in der Liste!"), rt::OkButton);
            found = rt::True;
            break;
        }
    }
    return found;
}

// Without the copy the committed entries are safe only once saved. The user
// is told when that begins, and again only after a copy was written in
// between.
void frmTermika::keepRecoveryCopy()
{
    // A written copy rearms the message: after failure, failure, success, failure the user is told
    // at the first and the fourth.
    if (writeRecoveryCopy(tabelle)) {
        recoveryCopyFailed = rt::False;
        return;
    }
    if (recoveryCopyFailed == rt::True)
        return;
    recoveryCopyFailed = rt::True;
    rt::showMessage(QStringLiteral("Die übernommenen Änderungen konnten nicht zusätzlich gesichert werden.\r\nSie sind "
                                   "erst sicher, wenn sie beim Beenden gespeichert werden."),
                    rt::OkButton);
}
