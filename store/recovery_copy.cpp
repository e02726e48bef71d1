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
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

const QString CopySuffix = QStringLiteral("ungespeichert");
const QString DamagedSuffix = QStringLiteral(".beschaedigt");
constexpr int MaxDamagedCopies = 99;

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

namespace {

// A damaged copy that could not be put aside: it stays where it is, and
// nothing of this run writes over it or removes it.
QString g_keptInPlace;

// Moves the file to the new name only where that name is free; a name that
// appears meanwhile is never replaced.
bool renameToFreeName(const QString &from, const QString &to)
{
    const QByteArray source = rt::encoded(from);
    const QByteArray target = rt::encoded(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename (FAT on a stick, some shares): a
    // hard link cannot replace a name either.
    if (::link(source.constData(), target.constData()) == 0) {
        // Left under both names at worst: the copy under its own name is
        // removed at the end, the one put aside stays.
        ::unlink(source.constData());
        return true;
    }
    struct stat st = {};
    return (errno == EPERM || errno == EOPNOTSUPP) && ::lstat(target.constData(), &st) != 0
           && ::rename(source.constData(), target.constData()) == 0;
}

void removeCopyAt(const QString &place)
{
    if (place != g_keptInPlace)
        rt::removeOwnFile(place);
}

} // namespace

QString putRecoveryCopyAside()
{
    const QString place = copyLeft();
    if (place.isEmpty())
        return QString();
    // Every damaged copy under a name of its own: one put aside by an
    // earlier run keeps its name.
    for (int n = 1; n <= MaxDamagedCopies; ++n) {
        const QString aside = place + DamagedSuffix + (n == 1 ? QString() : QLatin1Char('.') + QString::number(n));
        if (renameToFreeName(place, aside)) {
            rt::syncDirectory(QFileInfo(place).absolutePath());
            qCInfo(rt::lcCopy) << "damaged copy moved to" << aside;
            return aside;
        }
        if (errno != EEXIST)
            break;
    }
    qCWarning(rt::lcCopy) << "damaged copy not put aside, kept where it is:" << place << ::strerror(errno);
    g_keptInPlace = place;
    return place;
}

bool writeRecoveryCopy(const RecordTable &table)
{
    const QString real = realDataFilePath();
    for (const QString &place : rt::companionPlaces(real, CopySuffix)) {
        try {
            // Where a colleague could remove or replace the copy, it would
            // not be there for the next start: the state directory, or no
            // copy and the user is told.
            if (place == g_keptInPlace || !rt::prepareCompanionPlace(place)
                || !rt::directoryKeepsOwnFiles(QFileInfo(place).absolutePath()))
                continue;
            writeOwnTable(place, table);
            // An older copy elsewhere must not be offered in its place.
            for (const QString &other : placesToFind()) {
                if (other != place)
                    removeCopyAt(other);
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
        removeCopyAt(place);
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
