// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "window_fixture.h"

#include <QDir>

// The glossary that the fault cases start from, and what a save of it with
// one more record must give.
inline Records oldRecords()
{
    return threeRecords();
}

inline QPair<QString, QString> addedRecord()
{
    return {QStringLiteral("Haus"), QStringLiteral("Gebäude, €")};
}

inline QByteArray oldFile()
{
    return fileOf(oldRecords());
}

inline QByteArray newFile()
{
    return fileOf(oldRecords() << addedRecord());
}

// The list the window shows of the old records with the added one.
inline QStringList newList()
{
    return {QStringLiteral("Apfel               "), QStringLiteral("Haus                "),
            QStringLiteral("Maus                "), QStringLiteral("Zebra               ")};
}

// Temporary files of a save that did not finish.
inline QStringList strayTemporaries(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".begriffe.txt.termika-??????")},
                               QDir::Files | QDir::Hidden | QDir::System);
}
