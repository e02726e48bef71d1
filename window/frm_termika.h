// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's only window. It owns all state, the record table included,
// and carries the three modes in its event procedures:
// - main_window.cpp: layout, start of a run (Form_Initialize, Form_Activate),
//   loading and saving the file (and offering the copy of changes that a
//   run killed before its end left unsaved), the quit sequence, closing
//   through the frame;
// - term_list.cpp: the sorted list of terms and the double-click that loads
//   an entry into the boxes;
// - pending_captions.cpp: the two boxes' Change procedures, which decide
//   whether an operation is pending and caption the buttons after it;
// - mode_switching.cpp: the option buttons;
// - commit.cpp and cancel.cpp: the two command buttons; every committed
//   change goes to the copy of unsaved changes before it is confirmed.
// Procedures set each other off only by writing a box's text or an option's
// value; that nested run completes before the write returns (runtime/), and
// the order of steps in every procedure relies on it.

#include "form.h"
#include "integer.h"
#include "record_table.h"

#include <QLatin1String>

#include <cstdint>

namespace rt {
class CommandButton;
class Frame;
class Label;
class ListBox;
class OptionArray;
class TextBox;
} // namespace rt

class frmTermika : public rt::Form
{
    Q_OBJECT

public:
    explicit frmTermika(QWidget *parent = nullptr);

    // Option button Index n selects mode n; the values are those indexes.
    enum Modus : std::uint8_t { Erfassen = 0, Aendern = 1, Loeschen = 2 };

    // Both buttons' captions whenever nothing is pending.
    static constexpr QLatin1String IDLE_ENDE_CAPTION{"&Ende"};
    static constexpr QLatin1String IDLE_ABBRECHEN_CAPTION{"Programm &abbrechen"};

    // The state and the controls are open to the tests, which drive the
    // window as a user does and look at the outcome.
    RecordTable tabelle;
    Modus modus = Erfassen;
    rt::Boolean vorgang_offen = rt::False;
    rt::Boolean geaendert = rt::False;
    rt::Integer antwort;
    rt::Integer satz_nr;
    // Set while the last copy of the unsaved table could not be written,
    // so that the user is told once.
    rt::Boolean recoveryCopyFailed = rt::False;

    rt::Label *lblBegriff;
    rt::TextBox *txtBegriff;
    rt::Label *lblErklaerung;
    rt::TextBox *txtErklaerung;
    rt::Label *lblBegriffe;
    rt::ListBox *lstBegriffe;
    rt::Frame *fraAuswahl;
    rt::OptionArray *optAuswahl;
    rt::CommandButton *cmdAbbrechen;
    rt::CommandButton *cmdEnde;

protected:
    void Form_Initialize() override;
    void Form_Activate() override;
    void Form_QueryUnload() override;

private:
    void createControls();
    void connectEvents();

    void daten_laden();
    QString restoreQuestionText() const;
    rt::Boolean restoreRecoveryCopy();
    rt::Boolean daten_speichern();
    void runQuitSequence();

    void liste_fuellen();
    void lstBegriffe_DblClick();

    void txtBegriff_Change();
    void txtErklaerung_Change();
    void knoepfe_beschriften();

    void optAuswahl_Click(int Index);
    // Empties both boxes and disables them, the term box first: each write
    // sets off that box's Change procedure before the next step.
    void clearAndDisableBoxes();

    void cmdEnde_Click();
    rt::Boolean begriff_schon_da();
    void keepRecoveryCopy();

    void cmdAbbrechen_Click();
};
