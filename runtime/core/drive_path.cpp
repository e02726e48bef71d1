// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drive_path.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace rt {

namespace {
// The value "." doubles as the mark for results without a directory prefix.
QString g_driveDirectory = QStringLiteral(".");
}

void setDriveDirectory(const QString &dir)
{
    g_driveDirectory = dir;
}

QString resolveDrivePath(const QString &drivePath)
{
    QString name = drivePath;
    // Whatever the letter, it is dropped: "A:X.TXT" and "c:x.txt" both end up as "x.txt".
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        name.remove(0, 2);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString wanted = name.toLower();

    // System also lists dangling links. Entries are bare names, so a wanted name with a slash
    // matches none of them and falls through to the last return.
    const QStringList entries =
        QDir(g_driveDirectory)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const auto inDrive = [](const QString &entry) {
        return g_driveDirectory == QLatin1String(".") ? entry : g_driveDirectory + QLatin1Char('/') + entry;
    };
    if (entries.contains(wanted))
        return inDrive(wanted);
    for (const QString &entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return inDrive(entry);
    }
    // A new file thus gets the lower-case name, which the exact test finds first next time.
    return inDrive(wanted);
}

} // namespace rt
