// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery_copy.h"

#include "companion_file.h"
#include "data_file.h"
#include "file_replacement.h"
#include "own_files.h"
#include "record_table.h"
#include "runtime_error.h"
#include "sequential_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcCopy, "termika.copy", QtWarningMsg)

namespace {

const QString CopySuffix = QStringLiteral("ungespeichert");
const QString DamagedSuffix = QStringLiteral(".beschaedigt");

// Every place a copy of the user's may lie, wherever the last run could put
// it.
QStringList placesToFind()
{
    return rt::companionPlaces(realDataFilePath(), CopySuffix, rt::Places::ToFind);
}

// The copy a run left: the newer of the user's own, or nothing.
QString copyLeft()
{
    QString newest;
    qint64 newestTime = 0;
    for (const QString &place : placesToFind()) {
        struct stat st = {};
        if (!rt::statName(place, &st) || !rt::isOwnFile(st))
            continue;
        const qint64 t = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (newest.isEmpty() || t > newestTime) {
            newest = place;
            newestTime = t;
        }
    }
    return newest;
}

} // namespace

bool recoveryCopyExists()
{
    return !copyLeft().isEmpty();
}

QDateTime recoveryCopyTime()
{
    return QFileInfo(copyLeft()).lastModified();
}

void readRecoveryCopy(RecordTable &table)
{
    const QString place = copyLeft();
    if (place.isEmpty())
        rt::raiseError(rt::err::FileNotFound);
    readOwnTable(place, table);
}

QString putRecoveryCopyAside()
{
    const QString place = copyLeft();
    if (place.isEmpty())
        return QString();
    const QString aside = place + DamagedSuffix;
    struct stat st = {};
    if (rt::statName(aside, &st)
        || ::rename(QFile::encodeName(place).constData(), QFile::encodeName(aside).constData()) != 0)
        return QString();
    rt::syncDirectory(QFileInfo(place).absolutePath());
    qCInfo(lcCopy) << "damaged copy moved to" << aside;
    return aside;
}

bool writeRecoveryCopy(const RecordTable &table)
{
    const QString real = realDataFilePath();
    for (const QString &place : rt::companionPlaces(real, CopySuffix)) {
        try {
            // Where a colleague could remove or replace the copy, it would
            // not be there for the next start: the state directory, or no
            // copy and the user is told.
            if (!rt::prepareCompanionPlace(place) || !rt::directoryKeepsOwnFiles(QFileInfo(place).absolutePath()))
                continue;
            writeOwnTable(place, table);
            // An older copy elsewhere must not be offered in its place.
            for (const QString &other : placesToFind()) {
                if (other != place)
                    rt::removeOwnFile(other);
            }
            qCDebug(lcCopy) << "copy written to" << place;
            return true;
        } catch (const rt::RuntimeError &error) {
            qCInfo(lcCopy) << "copy not written to" << place << "error" << error.number();
        }
    }
    return false;
}

void removeRecoveryCopy()
{
    for (const QString &place : placesToFind())
        rt::removeOwnFile(place);
}

void removeLeftovers()
{
    rt::removeLeftoversOfSaves(dataFilePath(), placesToFind());
}

QString leftOldContents()
{
    return rt::keptOldContents(realDataFilePath());
}
