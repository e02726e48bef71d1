// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery_copy.h"

#include "companion_file.h"
#include "data_file.h"
#include "file_replacement.h"
#include "logging.h"
#include "own_files.h"
#include "record_table.h"
#include "runtime_error.h"
#include "sequential_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <utility>

namespace {

const QString CopySuffix = QStringLiteral("ungespeichert");
const QString DamagedSuffix = QStringLiteral(".beschaedigt");

QString realDataFilePath()
{
    return rt::realFilePath(dataFilePath());
}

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
    if (rt::statName(aside, &st)) {
        qCWarning(rt::lcCopy) << "damaged copy not put aside:" << aside << "is taken";
        return QString();
    }
    if (::rename(QFile::encodeName(place).constData(), QFile::encodeName(aside).constData()) != 0) {
        qCWarning(rt::lcCopy) << "damaged copy not put aside:" << place << ::strerror(errno);
        return QString();
    }
    // Needless under the power-cut check's model: a damaged copy that comes
    // back is offered again, found damaged and put aside again.
    rt::syncDirectory(QFileInfo(place).absolutePath());
    qCInfo(rt::lcCopy) << "damaged copy moved to" << aside;
    return aside;
}

bool writeRecoveryCopy(const RecordTable &table)
{
    const QString real = realDataFilePath();
    for (const QString &place : rt::companionPlaces(real, CopySuffix)) {
        try {
            if (!rt::prepareCompanionPlace(place))
                continue;
            writeOwnTable(place, table);
            // An older copy elsewhere must not be offered in its place.
            for (const QString &other : placesToFind()) {
                if (other != place)
                    rt::removeOwnFile(other);
            }
            qCDebug(rt::lcCopy) << "copy written to" << place;
            return true;
        } catch (const rt::RuntimeError &error) {
            qCInfo(rt::lcCopy) << "copy not written to" << place << "error" << error.number();
        }
    }
    return false;
}

void removeRecoveryCopy()
{
    for (const QString &place : placesToFind())
        rt::removeOwnFile(place);
}

namespace {
rt::CutRewrite g_cutRewrite;
}

void removeLeftovers()
{
    g_cutRewrite = rt::removeLeftoversOfSaves(dataFilePath(), placesToFind());
}

rt::CutRewrite takeCutRewriteFound()
{
    return std::exchange(g_cutRewrite, rt::CutRewrite());
}
