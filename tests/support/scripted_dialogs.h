// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "dialogs.h"

#include <QList>
#include <QString>

#include <functional>

// Stands in for the message boxes and the beep while it lives: records what
// was shown, in order, and answers from a script.
class ScriptedDialogs : public rt::DialogHook
{
public:
    struct Shown
    {
        QString text; // "<beep>" for the beep
        int buttons = -1;
        QString title;
        friend bool operator==(const Shown &a, const Shown &b)
        {
            return a.text == b.text && a.buttons == b.buttons && a.title == b.title;
        }
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers given to the next questions, in order. A box with only OK is
    // answered OK without an entry; a question with no scripted answer
    // fails the test and gets the last button.
    void answer(std::initializer_list<int> answers) { m_answers.append(answers); }
    // Called while a box is open, as if the user looked at the window then.
    void whileShown(std::function<void(const Shown &)> look) { m_look = std::move(look); }

    QList<Shown> shown;
    // The texts alone, for assertions that need no more.
    QStringList texts() const;
    int unanswered() const { return int(m_answers.size()); }
    void clear() { shown.clear(); }

    int messageBox(const QString &text, int buttons, const QString &title) override;
    void beep() override;

private:
    QList<int> m_answers;
    std::function<void(const Shown &)> m_look;
};

char *toString(const ScriptedDialogs::Shown &shown);

// A shown message box, for comparisons: OK only with the application title
// unless given.
ScriptedDialogs::Shown box(const QString &text, int buttons = rt::OkButton,
                           const QString &title = QStringLiteral("Termika"));
ScriptedDialogs::Shown beepSound();
