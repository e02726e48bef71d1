// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace rt {

// Button sets and answers of the message box.
enum MsgBoxButtons { OkOnly = 0, OkCancel = 1, YesNo = 4 };
enum MsgBoxAnswer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// The application title, shown by a message box without a title of its own.
// Empty until the program sets it.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// A modal message box with German buttons. The lines of a text joined by
// CR LF show as separate lines.
int msgBox(const QString &text, int buttons = OkOnly, const QString &title = QString());

void beep();

// The one test seam of the program: while a hook is installed, message
// boxes and the beep go to it instead of the screen. The program itself
// never installs one.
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
