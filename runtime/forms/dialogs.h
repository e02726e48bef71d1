// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace rt {

// The buttons a message box offers and the answers it gives back. The
// numbers are the program's own: its answer field holds them.
enum ButtonSet { OkButton = 0, OkCancelButtons = 1, YesNoButtons = 4 };
enum Answer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// The application title, shown by a message box without a title of its own.
// Empty until the program sets it.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// A modal message box with German buttons. The lines of a text joined by
// CR LF show as separate lines.
int showMessage(const QString &text, int buttons = OkButton, const QString &title = QString());

void beep();

// A seam for the tests, one of those CONTRIBUTING lists: while a hook is
// installed, message boxes and the beep go to it instead of the screen. The
// program itself never installs one.
class DialogHook
{
public:
    virtual ~DialogHook() = default;
    // Receives the title already resolved to the application title.
    virtual int messageBox(const QString &text, int buttons, const QString &title) = 0;
    virtual void beep() = 0;
};

void setDialogHook(DialogHook *hook);

} // namespace rt
