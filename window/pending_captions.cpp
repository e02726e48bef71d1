// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_termika.h"

#include "command_button.h"
#include "text_box.h"

void frmTermika::txtBegriff_Change()
{
    knoepfe_beschriften();
}

void frmTermika::txtErklaerung_Change()
{
    knoepfe_beschriften();
}

void frmTermika::knoepfe_beschriften()
{
    QString ende;
    QString abbrechen;
    if (modus == 0) {
        ende = QStringLiteral("&Erfasste Daten übernehmen");
        abbrechen = QStringLiteral("Erfassung &abbrechen");
    } else if (modus == 1) {
        ende = QStringLiteral("Änderung übern&ehmen");
        abbrechen = QStringLiteral("Änderung &abbrechen");
    } else if (modus == 2) {
        ende = QStringLiteral("Löschung vorn&ehmen");
        abbrechen = QStringLiteral("Löschung &abbrechen");
    } else {
        return;
    }

    if (txtBegriff->text().isEmpty() || txtErklaerung->text().isEmpty()) {
        vorgang_offen = rt::False;
        cmdEnde->setCaption(QStringLiteral("&Ende"));
        cmdAbbrechen->setCaption(QStringLiteral("Programm &abbrechen"));
    }
    if (!txtBegriff->text().isEmpty() && !txtErklaerung->text().isEmpty()) {
        vorgang_offen = rt::True;
        cmdEnde->setCaption(ende);
        cmdAbbrechen->setCaption(abbrechen);
    }
}
