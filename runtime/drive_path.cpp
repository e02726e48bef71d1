// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drive_path.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace rt {

// Turns a name with an optional drive letter and backslashes into an entry of the current
// directory, ignoring case: "C:Data.TXT" finds "data.txt" first, then "DATA.txt", and gives
// "data.txt" when neither exists.
QString resolveDrivePath(const QString &drivePath)
{
    QString name = drivePath;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        name.remove(0, 2);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString wanted = name.toLower();

    const QStringList entries =
        QDir(QStringLiteral("."))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.contains(wanted))
        return wanted;
    // Entries are sorted by name, so among several spellings the pick does not depend on the file
    // system's order.
    for (const QString &entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return wanted;
}

} // namespace rt
