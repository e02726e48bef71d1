// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_termika.h"

#include "list_box.h"
#include "text_box.h"

// Quits when vorgang_offen is False; otherwise Erfassen empties both boxes and focuses the first,
// while Aendern and Loeschen go back to list index 0 and shut the boxes.
void frmTermika::cmdAbbrechen_Click()
{
    if (vorgang_offen == rt::False) {
        runQuitSequence();
        return;
    }

    if (modus == Erfassen) {
        txtBegriff->setText(QString());
        txtErklaerung->setText(QString());
        txtBegriff->setFocus();
    } else if (modus == Aendern || modus == Loeschen) {
        lstBegriffe->setListIndex(0);
        lstBegriffe->setFocus();
        clearAndDisableBoxes();
    }
}
