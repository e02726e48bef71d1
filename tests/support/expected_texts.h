// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "runtime_error.h"
#include "scripted_dialogs.h"

#include <QFileInfo>
#include <QLocale>

#include <QStringList>

// The window's texts as the tests expect them, written once: the buttons'
// captions in each state, the question every end with changes asks, and
// what a failed save says.

// The modes by their number, for naming rows of test tables.
inline const char *const modeName[3] = {"Erfassen", "Ändern", "Löschen"};

// The captions of a pending operation, by mode.
inline const QStringList pendingEnde = {"&Erfasste Daten übernehmen", "Änderung übern&ehmen", "Löschung vorn&ehmen"};
inline const QStringList pendingAbbrechen = {"Erfassung &abbrechen", "Änderung &abbrechen", "Löschung &abbrechen"};

// The captions while nothing is pending.
inline const QString idleEnde = QStringLiteral("&Ende");
inline const QString idleAbbrechen = QStringLiteral("Programm &abbrechen");

inline const ScriptedDialogs::Shown saveQuestion = box(QStringLiteral("Sollen die Datensätze gespeichert werden"),
                                                       rt::OkCancelButtons, QStringLiteral("Sätze speichern"));

// What a start asks when a run left unsaved changes behind in that copy:
// when it wrote them, and whether begriffe.txt changed after that.
inline ScriptedDialogs::Shown restoreQuestion(const QString &copy, bool fileNewer = false)
{
    const QString when =
        QLocale(QLocale::German).toString(QFileInfo(copy).lastModified(), QStringLiteral("dd.MM.yyyy, HH:mm"));
    return box(QStringLiteral("Es gibt ungespeicherte Änderungen aus einer früheren Sitzung.\r\nSie stammen vom ")
                   + when + QStringLiteral(" Uhr.\r\n")
                   + (fileNewer
                          ? QStringLiteral("Die Datei begriffe.txt wurde danach noch geändert; wer die Änderungen "
                                           "wiederherstellt und speichert, ersetzt diesen neueren Inhalt.\r\n")
                          : QString())
                   + QStringLiteral("Sollen sie wiederhergestellt werden?"),
               rt::YesNoButtons);
}

// The message of a failed save as the user must read it: the number, then
// on a second line the cause and what to do.
inline QString saveFailure(int number)
{
    QString hint;
    switch (number) {
    case rt::err::FileNotFound:
        hint = QStringLiteral("Der Ordner der Datei begriffe.txt ist nicht mehr vorhanden. Legen Sie ihn wieder an "
                              "und beenden Sie das Programm erneut.");
        break;
    case rt::err::PathNotFound:
        hint = QStringLiteral("Der Pfad zur Datei begriffe.txt führt nicht in einen Ordner. Prüfen Sie den Pfad "
                              "und beenden Sie das Programm erneut.");
        break;
    case rt::err::DeviceIoError:
        hint = QStringLiteral("Beim Schreiben auf den Datenträger ist ein Ein-/Ausgabefehler aufgetreten. Prüfen Sie "
                              "den Datenträger und beenden Sie das Programm erneut.");
        break;
    case rt::err::DiskFull:
        hint = QStringLiteral("Der Datenträger ist voll. Schaffen Sie Platz und beenden Sie das Programm erneut.");
        break;
    case rt::err::PermissionDenied:
        hint = QStringLiteral("Die Datei begriffe.txt oder ihr Ordner ist schreibgeschützt, oder Ihnen fehlt das "
                              "Schreibrecht. Heben Sie den Schreibschutz auf und beenden Sie das Programm erneut.");
        break;
    case rt::err::DiskNotReady:
        hint = QStringLiteral("Der Datenträger ist nicht bereit. Legen Sie ihn ein oder schließen Sie ihn an und "
                              "beenden Sie das Programm erneut.");
        break;
    case rt::err::PathFileAccessError:
        hint = QStringLiteral("Auf begriffe.txt kann nicht als Datei zugegriffen werden, etwa weil ein Ordner so "
                              "heißt. Benennen Sie ihn um und beenden Sie das Programm erneut.");
        break;
    default:
        hint = QStringLiteral("unexpected number %1").arg(number);
        break;
    }
    return QStringLiteral("Die Datensätze konnten nicht gespeichert werden, Fehler Nr. %1\r\n").arg(number) + hint;
}
