// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_termika.h"

#include "command_button.h"
#include "text_box.h"

// Keeps vorgang_offen and the two command buttons' captions in step with the boxes. Either box's
// Change procedure leads to the same check, whether the text was typed or written by code.
// cmdEnde_Click relies on the flag to choose between committing and quitting.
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
    QString endeCaption;
    QString abbrechenCaption;
    if (modus == Erfassen) {
        // The E and A access keys stay the same in every mode and when idle.
        endeCaption = QStringLiteral("&Erfasste Daten übernehmen");
        abbrechenCaption = QStringLiteral("Erfassung &abbrechen");
    } else if (modus == Aendern) {
        endeCaption = QStringLiteral("Änderung übern&ehmen");
        abbrechenCaption = QStringLiteral("Änderung &abbrechen");
    } else if (modus == Loeschen) {
        endeCaption = QStringLiteral("Löschung vorn&ehmen");
        abbrechenCaption = QStringLiteral("Löschung &abbrechen");
    } else {
        return;
    }

    // A term without an explanation is not yet an operation, so cmdEnde still quits; the first
    // character in the second box makes it pending.
    if (txtBegriff->text().isEmpty() || txtErklaerung->text().isEmpty()) {
        vorgang_offen = rt::False;
        cmdEnde->setCaption(IDLE_ENDE_CAPTION);
        cmdAbbrechen->setCaption(IDLE_ABBRECHEN_CAPTION);
    }
    if (!txtBegriff->text().isEmpty() && !txtErklaerung->text().isEmpty()) {
        vorgang_offen = rt::True;
        cmdEnde->setCaption(endeCaption);
        cmdAbbrechen->setCaption(abbrechenCaption);
    }
}
