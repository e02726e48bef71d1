// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scripted_dialogs.h"

#include <QTest>

// Takes the place of the program's dialogs: messageBox() and beep() log to shown, and box() and
// beepSound() build the entries a test compares with that log. The destructor sets the hook to
// null, not back to an earlier one, so two objects should not overlap.
ScriptedDialogs::ScriptedDialogs()
{
    rt::setDialogHook(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    rt::setDialogHook(nullptr);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Shown &s : shown)
        result << s.text;
    return result;
}

int ScriptedDialogs::messageBox(const QString &text, int buttons, const QString &title)
{
    shown.append({text, buttons, title});
    // Runs before the script is consulted, so the callback can still add the answer to this very
    // question.
    if (m_look)
        m_look(shown.last());
    if (buttons == rt::OkButton)
        return rt::AnswerOk;
    if (m_answers.isEmpty()) {
        qWarning("unscripted question: %s", qPrintable(text));
        // QFAIL returns without a value, so it needs a void function of its own; messageBox() must
        // still return an answer.
        [] { QFAIL("a question came that the test did not script"); }();
        return buttons == rt::YesNoButtons ? rt::AnswerNo : rt::AnswerCancel;
    }
    return m_answers.takeFirst();
}

void ScriptedDialogs::beep()
{
    shown.append({QStringLiteral("<beep>"), -1, QString()});
}

char *toString(const ScriptedDialogs::Shown &s)
{
    return QTest::toString(QStringLiteral("[%1 | %2 | %3]").arg(s.text, QString::number(s.buttons), s.title));
}

ScriptedDialogs::Shown box(const QString &text, int buttons, const QString &title)
{
    return {text, buttons, title};
}

ScriptedDialogs::Shown beepSound()
{
    return {QStringLiteral("<beep>"), -1, QString()};
}
