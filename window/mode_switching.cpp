// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_termika.h"

#include "dialogs.h"
#include "list_box.h"
#include "option_array.h"
#include "text_box.h"

namespace {

// The question's first line and title for each switch, by [from][to].
struct ModeSwitch
{
    const char *firstLine;
    const char *title;
};

// The diagonal stays null, since a click on the current mode returns before the table is read.
// Entry [0][2], for instance, is the switch from Erfassen to Loeschen. The texts hold umlauts and
// are read as UTF-8.
const ModeSwitch modeSwitches[3][3] = {
    {{},
     {"Sie haben den Erfassungsvorgang noch nicht abgeschlossen", "Umschalten von Erfassen auf Ändern"},
     {"Sie haben den Erfassungsvorgang noch nicht abgeschlossen", "Umschalten von Erfassen auf Löschen"}},
    {{"Sie haben den Änderungsvorgang noch nicht abgeschlossen", "Umschalten von Ändern auf Erfassen"},
     {},
     {"Sie haben den Änderungsvorgang noch nicht abgeschlossen", "Umschalten von Ändern auf Löschen"}},
    {{"Sie haben den Löschungsvorgang noch nicht abgeschlossen", "Umschalten von Löschen auf Erfassen"},
     {"Sie haben den Löschvorgang noch nicht abgeschlossen", "Umschalten von Löschen auf Ändern"},
     {}},
};

// The no-records refusal names the mode that was asked for.
const char *const noRecordsMessages[3] = {
    nullptr,
    "Es sind keine Datensätze zum Ändern vorhanden",
    "Es sind keine Datensätze zum Löschen vorhanden",
};

} // namespace

// Settles first whether the switch may happen, with antwort carrying the result, and only then
// changes the mode or puts the option back.
void frmTermika::optAuswahl_Click(int Index)
{
    // Also ends the nested Click when a refused switch sets the option back to the mode still in
    // force.
    if (Index == modus || Index < Erfassen || Index > Loeschen || modus > Loeschen)
        return;
    // Kept apart from modus, which a nested Click can change before the option is put back.
    const int m = modus;
    const ModeSwitch &modeSwitch = modeSwitches[m][Index];

    if (Index == Erfassen && tabelle.anzahl >= MAX_SAETZE) {
        rt::showMessage(QStringLiteral("Es kann kein weiterer Datensatz erfaßt werden!"), rt::OkButton);
        antwort = rt::AnswerNo;
        lstBegriffe->setFocus();
    } else if (Index != Erfassen && tabelle.anzahl < 1) {
        rt::showMessage(QString::fromUtf8(noRecordsMessages[Index]), rt::OkButton);
        // Must come before modus is set. If the last record was just deleted in Loeschen, the
        // nested Click still sees that mode, goes through the switch to Erfassen and enables the
        // boxes; with modus already Erfassen it would return at once and leave them disabled.
        optAuswahl->setValue(Erfassen);
        txtBegriff->setFocus();
        modus = Erfassen;
        // Only now: the nested run above may have left its own answer.
        antwort = rt::AnswerNo;
    } else if (vorgang_offen == rt::True) {
        antwort = std::int16_t(rt::showMessage(QString::fromUtf8(modeSwitch.firstLine)
                                                   + QStringLiteral("\r\nWollen Sie wirklich den Modus ändern?"),
                                               rt::YesNoButtons, QString::fromUtf8(modeSwitch.title)));
    } else {
        // With nothing pending there is nothing to lose, so the switch counts as confirmed without
        // a question.
        antwort = rt::AnswerYes;
    }

    if (antwort != rt::AnswerYes) {
        optAuswahl->setValue(m);
        return;
    }

    if (Index == Erfassen) {
        modus = Erfassen;
        lstBegriffe->setEnabled(false);
        txtBegriff->setText(QString());
        txtBegriff->setEnabled(true);
        txtErklaerung->setText(QString());
        txtErklaerung->setEnabled(true);
    } else {
        modus = Modus(Index);
        lstBegriffe->setEnabled(true);
        // Row 0 exists, because a table without records was refused above.
        lstBegriffe->setListIndex(0);
        clearAndDisableBoxes();
    }
}

void frmTermika::clearAndDisableBoxes()
{
    // One empty box is enough to end a pending operation, so vorgang_offen is already False after
    // this write.
    txtBegriff->setText(QString());
    txtBegriff->setEnabled(false);
    txtErklaerung->setText(QString());
    txtErklaerung->setEnabled(false);
}
