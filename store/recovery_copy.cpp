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
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

const QString CopySuffix = QStringLiteral("ungespeichert");
const QString DamagedSuffix = QStringLiteral(".beschaedigt");
constexpr int MaxDamagedCopies = 99;
constexpr int TemporaryEndLength = 6;

// A copy, and while this run holds it, the descriptor whose lock says so.
struct HeldCopy
{
    QString path;
    int fd = -1;
};

void release(HeldCopy &copy)
{
    if (copy.fd >= 0)
        ::close(copy.fd);
    copy = HeldCopy();
}

// This run's own copy, as last written.
HeldCopy g_own;
// Earlier copies of this run's that could not be removed (their folder
// turned read-only): held, so that no start offers them while the run lives.
QList<HeldCopy> g_stale;
// The ended run's copy that the start offers; after a Ja, loaded and kept
// until this run's own copy holds its records.
HeldCopy g_offered;
bool g_adopted = false;
// A damaged copy that could not be put aside: it stays where it is, and
// nothing of this run writes over it or removes it.
QString g_keptInPlace;

// A run's copy where this machine cannot see the locks on it counts only
// when this machine wrote it: another machine's run may live.
bool judgeable(bool localFileSystem, const QString &host)
{
    return localFileSystem || host == rt::runHost();
}

// The names in a place's directory that a run gives a file of the place:
// <place>.<run> (a copy) or, for a temporary, its prefix for that name and
// six characters.
enum class RunFile { Copy, Temporary };
QStringList runFilesAt(const QString &place, RunFile kind)
{
    const QFileInfo info(place);
    const QString dir = info.absolutePath();
    const bool local = rt::onLocalFileSystem(dir);
    const QString copyLead = info.fileName() + QLatin1Char('.');
    const QString lead =
        kind == RunFile::Copy ? copyLead : rt::temporaryPrefix(copyLead).chopped(rt::programName().size() + 2);
    const QString end = QLatin1Char('.') + rt::programName() + QLatin1Char('-');
    QStringList found;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        if (!name.startsWith(lead))
            continue;
        QStringView run = QStringView(name).mid(lead.size());
        if (kind == RunFile::Temporary) {
            if (run.size() < end.size() + TemporaryEndLength
                || run.chopped(TemporaryEndLength).right(end.size()) != end)
                continue;
            run = run.chopped(TemporaryEndLength + end.size());
        }
        QString host;
        if (rt::isRunName(run, &host) && judgeable(local, host))
            found << dir + QLatin1Char('/') + name;
    }
    return found;
}

// The places of a copy under the earlier version's single name, beside the
// file and in the state directory, wherever the last run could put it; a
// run's copy is named after its place (<place>.<run>).
QStringList placesToFind()
{
    return rt::companionPlaces(realDataFilePath(), CopySuffix, rt::Places::ToFind);
}

// The copies that runs left, the user's own regular files, the newest
// first.
QStringList copiesLeft()
{
    QList<std::pair<qint64, QString>> found;
    for (const QString &place : placesToFind()) {
        for (const QString &path : QStringList{place} + runFilesAt(place, RunFile::Copy)) {
            struct stat st = {};
            if (path != g_own.path && rt::statName(path, &st) && rt::isOwnFile(st))
                found.append({qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, path});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList paths;
    for (const auto &copy : found)
        paths << copy.second;
    return paths;
}

// The user's own file, held by this run where no other holds it: its
// descriptor, or -1. The hold is taken as a write lock, which no other
// run's hold lets through, and then kept as a read lock
// (rt::holdForReading()). One that cannot be opened for writing (a
// read-only disk) gets a read lock at once, which a living run's hold
// stands against as well. One that the user cannot open at all is no
// living run's (a run keeps its copy readable): *unreadable says so.
int takeHold(const QString &path, bool *unreadable = nullptr)
{
    int fd = rt::openOwnFile(path, O_RDWR);
    const bool readOnly = fd < 0 && (errno == EROFS || errno == EACCES);
    if (readOnly)
        fd = rt::openOwnFile(path, O_RDONLY);
    if (unreadable)
        *unreadable = fd < 0 && errno == EACCES;
    if (fd < 0)
        return -1;
    if (!rt::lockWhole(fd, readOnly)) {
        ::close(fd);
        return -1;
    }
    if (readOnly)
        return fd;
    const int reader = rt::holdForReading(fd, path);
    if (reader < 0)
        ::close(fd);
    return reader;
}

// Where this run's copy goes, in the order tried: beside the data file
// only on a file system of this machine's own, else the state directory.
QStringList placesToWrite()
{
    const QString real = realDataFilePath();
    QStringList places;
    for (const QString &place : rt::companionPlaces(real, CopySuffix)) {
        if (place != rt::besideFile(real, CopySuffix) || rt::onLocalFileSystem(QFileInfo(place).absolutePath()))
            places << place + QLatin1Char('.') + rt::runName();
    }
    return places;
}

} // namespace

bool offerRecoveryCopy()
{
    if (!g_offered.path.isEmpty() && rt::isOwnFileAt(g_offered.path))
        return true;
    release(g_offered);
    g_adopted = false;
    for (const QString &path : copiesLeft()) {
        // One that cannot be read is offered all the same: Ja puts it aside.
        bool unreadable = false;
        const int fd = takeHold(path, &unreadable);
        if (fd >= 0 || unreadable) {
            g_offered = {path, fd};
            qCInfo(rt::lcCopy) << "offering the copy of an ended run" << path;
            return true;
        }
        qCInfo(rt::lcCopy) << "not offered, its run holds it:" << path;
    }
    return false;
}

QDateTime recoveryCopyTime()
{
    return QFileInfo(g_offered.path).lastModified();
}

void readRecoveryCopy(RecordTable &table)
{
    if (g_offered.path.isEmpty())
        rt::raiseError(rt::err::FileNotFound);
    readOwnTable(g_offered.path, table);
    g_adopted = true;
}

namespace {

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
        // offered again, the one put aside stays.
        ::unlink(source.constData());
        return true;
    }
    struct stat st = {};
    return (errno == EPERM || errno == EOPNOTSUPP) && ::lstat(target.constData(), &st) != 0
           && ::rename(source.constData(), target.constData()) == 0;
}

// Removes a copy of this run's (its own, or one it took over) and ends its
// hold: the name goes first, so that no other start finds the copy free
// while it is there. One that stays, though it is the user's, stays held.
void removeHeld(HeldCopy &copy)
{
    if (!copy.path.isEmpty() && copy.path != g_keptInPlace && !rt::removeOwnFile(copy.path)
        && rt::isOwnFileAt(copy.path)) {
        g_stale.append(std::exchange(copy, HeldCopy()));
        return;
    }
    release(copy);
}

} // namespace

QString putRecoveryCopyAside()
{
    const QString place = g_offered.path;
    if (place.isEmpty())
        return QString();
    g_adopted = false;
    // Every damaged copy under a name of its own: one put aside by an
    // earlier run keeps its name.
    for (int n = 1; n <= MaxDamagedCopies; ++n) {
        const QString aside = place + DamagedSuffix + (n == 1 ? QString() : QLatin1Char('.') + QString::number(n));
        if (renameToFreeName(place, aside)) {
            rt::syncDirectory(QFileInfo(place).absolutePath());
            qCInfo(rt::lcCopy) << "damaged copy moved to" << aside;
            release(g_offered);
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
    for (const QString &path : placesToWrite()) {
        try {
            // Where a colleague could remove or replace the copy, it would
            // not be there for a later start: the state directory, or no
            // copy and the user is told.
            if (!rt::prepareCompanionPlace(path) || !rt::directoryKeepsOwnFiles(QFileInfo(path).absolutePath()))
                continue;
            int held = -1;
            writeOwnTable(path, table, &held);
            // The new file holds its lock since before it took the name; the
            // one it replaced is let go only now. An older copy of this run's
            // elsewhere must not be offered in its place, nor one that this
            // run loaded, whose records are in this one now.
            HeldCopy before = std::exchange(g_own, HeldCopy{path, held});
            if (before.path == path)
                release(before);
            else
                removeHeld(before);
            if (g_adopted) {
                removeHeld(g_offered);
                g_adopted = false;
            }
            qCDebug(rt::lcCopy) << "copy written to" << path;
            return true;
        } catch (const rt::RuntimeError &error) {
            qCInfo(rt::lcCopy) << "copy not written to" << path << "error" << error.number();
        }
    }
    return false;
}

QString ownRecoveryCopy()
{
    return g_own.path;
}

void removeOfferedRecoveryCopy()
{
    removeHeld(g_offered);
    g_adopted = false;
}

void removeRecoveryCopy()
{
    for (HeldCopy stale : std::exchange(g_stale, {}))
        removeHeld(stale);
    removeHeld(g_own);
    if (g_adopted)
        removeHeld(g_offered);
    else
        release(g_offered);
    g_adopted = false;
}

namespace {
rt::CutRewrite g_cutRewrite;
}

void removeLeftovers()
{
    // The temporaries of the earlier version's single copy with the saves'
    // own; a run's are its own while it lives: only those whose lock is free
    // (it takes the lock as it makes one) are an ended run's.
    g_cutRewrite = rt::removeLeftoversOfSaves(dataFilePath(), placesToFind());
    for (const QString &place : placesToFind()) {
        for (const QString &path : runFilesAt(place, RunFile::Temporary)) {
            const int fd = takeHold(path);
            if (fd < 0)
                continue;
            if (rt::removeOwnFile(path))
                qCInfo(rt::lcSave) << "removed the leftover" << path;
            ::close(fd);
        }
    }
}

rt::CutRewrite takeCutRewriteFound()
{
    return std::exchange(g_cutRewrite, rt::CutRewrite());
}
