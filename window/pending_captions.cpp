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
    if (modus == Erfassen) {
        ende = QStringLiteral("&Erfasste Daten übernehmen");
        abbrechen = QStringLiteral("Erfassung &abbrechen");
    } else if (modus == Aendern) {
        ende = QStringLiteral("Änderung übern&ehmen");
        abbrechen = QStringLiteral("Änderung &abbrechen");
    } else if (modus == Loeschen) {
        ende = QStringLiteral("Löschung vorn&ehmen");
        abbrechen = QStringLiteral("Löschung &abbrechen");
    } else {
        return;
    }

    if (txtBegriff->text().isEmpty() || txtErklaerung->text().isEmpty()) {
        vorgang_offen = rt::False;
        cmdEnde->setCaption(ENDE_NICHTS_OFFEN);
        cmdAbbrechen->setCaption(ABBRECHEN_NICHTS_OFFEN);
    }
    if (!txtBegriff->text().isEmpty() && !txtErklaerung->text().isEmpty()) {
        vorgang_offen = rt::True;
        cmdEnde->setCaption(ende);
        cmdAbbrechen->setCaption(abbrechen);
    }
}
