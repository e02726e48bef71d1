// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "expected_texts.h"
#include "frm_termika.h"
#include "glossary.h"
#include "scripted_dialogs.h"
#include "work_dir.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

// frmTermika started in a fresh directory, driven as a user drives it:
// keys into the boxes, mouse clicks on buttons and options, double-clicks
// on list entries. Message boxes are answered through the dialog seam.
class WindowFixture
{
public:
    // Writes begriffe.txt with the given bytes (none: no file), then loads
    // the window and lets it activate.
    void start(const std::optional<QByteArray> &file);

    frmTermika &w() { return *m_form; }
    ScriptedDialogs dialogs;
    WorkDir dir;

    QByteArray fileBytes() const { return dir.read(QStringLiteral("begriffe.txt")); }

    void type(QWidget *box, const QString &text);
    // Empties a box with backspaces, one Change per keystroke.
    void erase(QWidget *box);
    void click(QWidget *control);
    void clickOption(int index);
    // Double-clicks the list entry at that position.
    void doubleClickEntry(int row);
    void doubleClickEntry(const QString &term);
    void altKey(char letter);

    QStringList listTexts() const;
    QList<int> listItemData() const;
    QString endCaption() const;
    QString cancelCaption() const;
    int selectedOption() const;
    // The control that holds the focus, by its name in the window
    // ("txtBegriff", "lstBegriffe", "optAuswahl(1)", ...), "" for none.
    QString focusName() const;
    // Types a term and an explanation into the boxes, then clicks cmdEnde.
    void addEntry(const QString &begriff, const QString &erklaerung);

private:
    std::unique_ptr<frmTermika> m_form;
};

// Types the text into the widget key by key, umlauts included, as
// WindowFixture::type() does; for controls outside the window.
void typeKeys(QWidget *box, const QString &text);
