// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_termika.h"

#include "command_button.h"
#include "fixed_string.h"
#include "list_box.h"
#include "text_box.h"

// Fills the list from the 1-based table and opens the double-clicked entry in the text boxes.
// Sorting separates row from record number, so each row carries its number as item data.
void frmTermika::liste_fuellen()
{
    lstBegriffe->clear();
    const rt::Integer last = tabelle.anzahl;
    for (rt::Integer k = 1; k <= last; k += 1) {
        lstBegriffe->addSorted(tabelle.daten(k).begriff.text());
        // Must directly follow the insertion, as newIndex refers to the latest row. With "Zebra"
        // as record 1 and "Apfel" as 2, Apfel's row stores 2.
        lstBegriffe->setItemData(lstBegriffe->newIndex(), k);
    }
}

void frmTermika::lstBegriffe_DblClick()
{
    satz_nr = rt::Integer::fromLong(lstBegriffe->itemData(lstBegriffe->listIndex()));
    txtBegriff->setEnabled(true);
    txtBegriff->setText(tabelle.daten(satz_nr).begriff.text());
    txtErklaerung->setEnabled(true);
    txtErklaerung->setText(tabelle.daten(satz_nr).erklaerung.text());
    if (modus == Aendern)
        txtBegriff->setFocus();
    else if (modus == Loeschen) {
        // Heard with the button that will delete it, by those who cannot see
        // the boxes.
        cmdEnde->setFocusNote(rt::rtrim(txtBegriff->text()));
        cmdEnde->setFocus();
    }
}
