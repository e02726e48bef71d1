// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "runtime_error.h"
#include "scripted_dialogs.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

// The program's texts, one QString each, from the catalogue the real-window
// runs read too.
namespace texts {
#define TEXT(name, text) inline const QString name = QStringLiteral(text);
#include "expected_texts.def"
#undef TEXT
} // namespace texts

// The window's texts as the tests expect them, made from the catalogue:
// the buttons' captions in each state, the questions and what a failed
// save says.

// The modes by their number, for naming rows of test tables.
inline const char *const modeName[3] = {"Erfassen", "Ändern", "Löschen"};

// The captions of a pending operation, by mode.
inline const QStringList pendingEnde = {"&Erfasste Daten übernehmen", "Änderung übern&ehmen", "Löschung vorn&ehmen"};
inline const QStringList pendingAbbrechen = {"Erfassung &abbrechen", "Änderung &abbrechen", "Löschung &abbrechen"};

// The captions while nothing is pending.
inline const QString idleEnde = QStringLiteral("&Ende");
inline const QString idleAbbrechen = QStringLiteral("Programm &abbrechen");

inline const ScriptedDialogs::Shown saveQuestion =
    box(texts::saveQuestion, rt::OkCancelButtons, texts::saveQuestionTitle);
inline const ScriptedDialogs::Shown deleteQuestion =
    box(texts::deleteQuestion, rt::YesNoButtons, texts::deleteQuestionTitle);

// The moment the tests date a copy of unsaved changes to (setModified), and
// how the restore question names it: day and minute, as read in Germany.
inline const QDateTime copyWritten(QDate(2001, 3, 14), QTime(9, 5));
inline const QString copyWrittenShown = QStringLiteral("14.03.2001, 09:05");

// What a start asks when a run left unsaved changes behind in a copy
// written at copyWritten, and whether begriffe.txt changed after that.
inline ScriptedDialogs::Shown restoreQuestion(bool fileNewer = false)
{
    QStringList lines = {texts::restoreQuestionFirst, texts::restoreQuestionWhen.arg(copyWrittenShown)};
    if (fileNewer)
        lines << texts::restoreQuestionNewer;
    lines << texts::restoreQuestionLast;
    return box(lines.join(QStringLiteral("\r\n")), rt::YesNoButtons);
}

// The message of a failed save as the user must read it: the number, then
// on a second line the cause and what to do.
inline QString saveFailure(int number)
{
    const QHash<int, QString> causes = {
        {rt::err::FileNotFound, texts::saveFailureCause53},       {rt::err::PathNotFound, texts::saveFailureCause76},
        {rt::err::DeviceIoError, texts::saveFailureCause57},      {rt::err::DiskFull, texts::saveFailureCause61},
        {rt::err::PermissionDenied, texts::saveFailureCause70},   {rt::err::DiskNotReady, texts::saveFailureCause71},
        {rt::err::PathFileAccessError, texts::saveFailureCause75}};
    return texts::saveFailure.arg(number) + QStringLiteral("\r\n")
           + causes.value(number, QStringLiteral("unexpected number %1").arg(number));
}
