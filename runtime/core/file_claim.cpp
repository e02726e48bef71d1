// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_claim.h"

#include "companion_file.h"
#include "file_replacement.h"
#include "logging.h"
#include "own_files.h"
#include "runtime_error.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

// A lock file that its holder removes between our open and our lock names
// no file any more; a few tries find the one that stays.
constexpr int LockFileTries = 5;
// A run that is removing the lock file holds byte 1 for a moment.
constexpr int PresenceRetryUs = 2000;
constexpr qsizetype HolderLineMax = 512;
// The byte the editor locks for writing, and the one that every run of the
// file locks for reading while it runs.
constexpr off_t EditorByte = 0;
constexpr off_t PresenceByte = 1;

struct flock lockOf(short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

bool lockByte(int fd, short type, off_t byte)
{
    struct flock lock = lockOf(type, byte, 1);
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when another open file holds a lock on that byte; our own locks on
// this open file do not count.
bool lockedByAnother(int fd, off_t byte)
{
    struct flock probe = lockOf(F_WRLCK, byte, 1);
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool heldByAnother(int error)
{
    return error == EAGAIN || error == EACCES;
}

// Still the file that the name gives, not one its holder removed meanwhile.
bool stillNamed(int fd, const QString &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && statName(path, &named) && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}

bool ownedBy(int fd, uint uid)
{
    struct stat st = {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == uid_t(uid);
}

// The box names the machine on a line of its own making: a name with a
// blank, a line break or a control character in it would let whoever wrote
// the line lay out the box.
bool plainHostName(const QString &host)
{
    return !host.isEmpty()
           && std::all_of(host.begin(), host.end(), [](QChar c) { return c.isPrint() && !c.isSpace(); });
}

// The line at the start of an open lock file; nothing when it holds none.
std::optional<ClaimHolder> lineAt(int fd)
{
    char buffer[HolderLineMax];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return std::nullopt;
    return parseHolderLine(QByteArray(buffer, int(n)));
}

// Reads a lock file's line by its name, only reading and without waiting: a
// FIFO planted under the name must not hang a start. Calls check with the
// open file and the line, which it may mark as not known; stops at the
// first place for which it is true.
template<typename Check>
std::optional<ClaimHolder> firstLine(const QStringList &places, Check check)
{
    for (const QString &path : places) {
        const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        std::optional<ClaimHolder> holder = lineAt(fd);
        if (holder && check(fd, *holder))
            return holder;
    }
    return std::nullopt;
}

// The presence files that runs on any machine left beside the data file:
// the lock file's name, a dot and a run's name.
QStringList presenceFiles(const QString &realPath)
{
    const QFileInfo info(besideFile(realPath, QStringLiteral("lock.")));
    const QString prefix = info.fileName();
    QStringList found;
    const QDir dir(info.absolutePath());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (name.startsWith(prefix) && isRunName(QStringView(name).mid(prefix.size())))
            found.append(dir.filePath(name));
    }
    return found;
}

// The line of another machine's run, in a file of the user it names (a
// line in another's file may be anybody's words), written recently enough
// for its writer to be living.
std::optional<ClaimHolder> freshLineElsewhere(const QStringList &places)
{
    const QDateTime now = QDateTime::currentDateTime();
    return firstLine(places, [&now](int fd, ClaimHolder &holder) {
        return holder.known && !holder.onThisMachine() && holder.freshAt(now) && ownedBy(fd, holder.uid);
    });
}

// A run of this machine whose process is gone.
bool endedHere(const ClaimHolder &run)
{
    return run.onThisMachineAsMe() && run.pid > 0 && run.pid != qint64(::getpid()) && ::kill(pid_t(run.pid), 0) != 0
           && errno == ESRCH;
}

ClaimHolder thisRun()
{
    ClaimHolder run;
    run.known = true;
    run.pid = qint64(::getpid());
    run.uid = uint(::geteuid());
    run.host = QSysInfo::machineHostName();
    // Whole seconds, as the line holds them, so that the line read back
    // names this very run.
    run.since = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    run.alive = run.since;
    return run;
}

} // namespace

QByteArray holderLine(const ClaimHolder &holder)
{
    return QByteArray::number(holder.pid) + ' ' + QByteArray::number(holder.uid) + ' '
           + QByteArray::number(holder.since.toSecsSinceEpoch()) + ' ' + holder.host.toUtf8() + ' '
           + QByteArray::number(holder.alive.toSecsSinceEpoch()) + '\n';
}

bool ClaimHolder::onThisMachine() const
{
    return host == QSysInfo::machineHostName();
}

bool ClaimHolder::onThisMachineAsMe() const
{
    return known && uid == ::geteuid() && onThisMachine();
}

bool ClaimHolder::freshAt(const QDateTime &now) const
{
    return known && alive.isValid() && std::abs(alive.secsTo(now)) <= HolderFreshSeconds;
}

bool ClaimHolder::sameRun(const ClaimHolder &other) const
{
    return known && other.known && pid == other.pid && uid == other.uid && host == other.host && since == other.since;
}

QString ClaimHolder::userName() const
{
    if (const passwd *entry = ::getpwuid(uid_t(uid)))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

std::optional<ClaimHolder> parseHolderLine(const QByteArray &line)
{
    const QList<QByteArray> fields = line.trimmed().split(' ');
    if (fields.size() < 4)
        return std::nullopt;
    ClaimHolder holder;
    bool ok[4] = {false, false, false, true};
    holder.pid = fields.at(0).toLongLong(&ok[0]);
    holder.uid = fields.at(1).toUInt(&ok[1]);
    holder.since = QDateTime::fromSecsSinceEpoch(fields.at(2).toLongLong(&ok[2]));
    holder.host = QString::fromUtf8(fields.at(3));
    holder.alive = fields.size() > 4 ? QDateTime::fromSecsSinceEpoch(fields.at(4).toLongLong(&ok[3])) : holder.since;
    holder.known = std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && holder.since.isValid()
                   && holder.alive.isValid() && plainHostName(holder.host);
    return holder;
}

FileClaim::FileClaim(const QString &realPath)
    : m_realPath(realPath)
{
}

FileClaim::~FileClaim()
{
    release();
}

FileClaim::Result FileClaim::take()
{
    m_lockPath.clear();
    m_madeLockFile = false;
    m_holder = ClaimHolder();
    const Lock data = lockDataFile();
    const Lock file = data == Lock::Busy ? Lock::Impossible : lockLockFile(Part::Editor);
    if (data == Lock::Busy || file == Lock::Busy) {
        dropLocks();
        readHolder();
        qCInfo(lcClaim) << "refused:" << m_realPath << (data == Lock::Busy ? "the file" : "its lock file") << "is held"
                        << m_holder.pid << m_holder.host;
        return Result::Refused;
    }
    // Our locks keep out every run of this machine; one of another machine
    // only its line, which must be read before ours stands in its place.
    if (const std::optional<ClaimHolder> elsewhere = livingRunElsewhere()) {
        giveUp();
        m_holder = *elsewhere;
        qCInfo(lcClaim) << "refused:" << m_realPath << "is held on" << m_holder.host << "by" << m_holder.pid
                        << "alive at" << m_holder.alive;
        return Result::Refused;
    }
    // A --trotzdem window of another machine is there only by its presence
    // file, as that machine's editor is only by its line.
    if (const std::optional<ClaimHolder> present = presentElsewhere()) {
        giveUp();
        m_holder = *present;
        m_holder.anyway = true;
        qCInfo(lcClaim) << "refused:" << m_realPath << "is open with --trotzdem on" << m_holder.host << "by"
                        << m_holder.pid << "alive at" << m_holder.alive;
        return Result::Refused;
    }
    if (file == Lock::Taken && othersPresent()) {
        giveUp();
        m_holder.anyway = true;
        qCInfo(lcClaim) << "refused:" << m_realPath << "is open in a window started with --trotzdem";
        return Result::Refused;
    }
    if (data == Lock::Impossible && file == Lock::Impossible) {
        qCInfo(lcClaim) << "unguarded: no lock possible for" << m_realPath;
        return Result::Unguarded;
    }
    if (file == Lock::Taken) {
        if (!lockByte(m_lockFd, F_RDLCK, PresenceByte))
            qCDebug(lcClaim) << "no presence on" << m_lockPath << ::strerror(errno);
        writeOwnLine();
    }
    qCDebug(lcClaim) << "held:" << m_realPath << "file lock" << (data == Lock::Taken) << "lock file" << m_lockPath;
    return Result::Held;
}

bool FileClaim::markPresence()
{
    const bool locked = lockLockFile(Part::Presence) == Lock::Taken;
    writePresenceFile();
    if (!locked && m_presenceFd < 0) {
        qCInfo(lcClaim) << "opened anyway, without a mark that a later start sees:" << m_realPath;
        return false;
    }
    qCDebug(lcClaim) << "opened anyway, present in" << m_lockPath << "presence file" << (m_presenceFd >= 0);
    return true;
}

QString FileClaim::presenceFilePath(const QString &realPath)
{
    return besideFile(realPath, QStringLiteral("lock.") + runName());
}

void FileClaim::writePresenceFile()
{
    // On a file system of this machine's own every run sees the lock on
    // byte 1, and nothing more is left on disk.
    const QString path = presenceFilePath(m_realPath);
    const QFileInfo info(path);
    if (onLocalFileSystem(info.absolutePath()))
        return;
    const DirectoryHandle dir(info.absolutePath());
    const int fd = dir.isValid() ? createOwnFile(dir.fd(), info.fileName(), O_RDWR) : -1;
    if (fd < 0) {
        qCInfo(lcClaim) << "no presence file" << path << ::strerror(errno);
        return;
    }
    m_own = thisRun();
    const QByteArray line = holderLine(m_own);
    if (::pwrite(fd, line.constData(), size_t(line.size()), 0) != line.size()) {
        qCInfo(lcClaim) << "presence file not written:" << path << ::strerror(errno);
        ::close(fd);
        removeOwnFile(path);
        m_own = ClaimHolder();
        return;
    }
    m_presenceFd = fd;
}

FileClaim::Lock FileClaim::lockDataFile()
{
    QString target;
    try {
        target = followLinks(m_realPath);
    } catch (const RuntimeError &) {
        return Lock::Impossible;
    }
    // Non-blocking, so a FIFO in the file's place cannot hang the start.
    const int fd = ::open(encoded(target).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Lock::Impossible;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Lock::Impossible;
    }
    if (!lockWhole(fd)) {
        const int error = errno;
        ::close(fd);
        return heldByAnother(error) ? Lock::Busy : Lock::Impossible;
    }
    m_dataFd = fd;
    return Lock::Taken;
}

FileClaim::Lock FileClaim::lockLockFile(Part part)
{
    const QString suffix = QStringLiteral("lock");
    for (const QString &path : companionPlaces(m_realPath, suffix)) {
        const QFileInfo info(path);
        if (!prepareCompanionPlace(path))
            continue;
        const DirectoryHandle dir(info.absolutePath());
        if (!dir.isValid())
            continue;
        for (int attempt = 0; attempt < LockFileTries; ++attempt) {
            int fd = createOwnFile(dir.fd(), info.fileName(), O_RDWR);
            m_madeLockFile = fd >= 0;
            if (fd < 0 && errno == EEXIST)
                fd = openOwnFile(path, O_RDWR);
            if (fd < 0) {
                qCDebug(lcClaim) << "lock file not usable:" << path << ::strerror(errno);
                break;
            }
            const bool locked =
                part == Part::Editor ? lockByte(fd, F_WRLCK, EditorByte) : lockByte(fd, F_RDLCK, PresenceByte);
            if (!locked) {
                const int error = errno;
                ::close(fd);
                if (!heldByAnother(error))
                    break;
                m_lockPath = path;
                // Byte 1 is locked for writing only by a run that is
                // removing the file, for a moment; then the name is new.
                if (part == Part::Presence && attempt + 1 < LockFileTries) {
                    ::usleep(PresenceRetryUs);
                    continue;
                }
                return Lock::Busy;
            }
            if (!stillNamed(fd, path)) {
                ::close(fd);
                continue;
            }
            m_lockFd = fd;
            m_lockPath = path;
            return Lock::Taken;
        }
    }
    return Lock::Impossible;
}

std::optional<ClaimHolder> FileClaim::livingRunElsewhere() const
{
    return freshLineElsewhere(companionPlaces(m_realPath, QStringLiteral("lock"), Places::ToFind));
}

std::optional<ClaimHolder> FileClaim::presentElsewhere() const
{
    return freshLineElsewhere(presenceFiles(m_realPath));
}

bool FileClaim::othersPresent() const
{
    return lockedByAnother(m_lockFd, PresenceByte);
}

std::optional<ClaimHolder> FileClaim::lineInLockFile() const
{
    return m_lockFd >= 0 ? lineAt(m_lockFd) : std::nullopt;
}

void FileClaim::writeOwnLine()
{
    // Who holds it, for a start that is refused, and for another machine,
    // which sees no lock of ours. A cut line names nobody, and the lock
    // keeps out this machine's starts meanwhile.
    m_own = thisRun();
    m_refreshing = true;
    const QByteArray line = holderLine(m_own);
    if (::ftruncate(m_lockFd, 0) == 0) {
        const bool written = ::pwrite(m_lockFd, line.constData(), size_t(line.size()), 0) == line.size();
        Q_UNUSED(written);
    }
}

bool FileClaim::refresh()
{
    m_own.alive = QDateTime::currentDateTime();
    if (m_refreshing)
        m_refreshing = m_lockFd >= 0 && refreshLine(m_lockFd, m_lockPath);
    if (m_presenceFd >= 0 && !refreshLine(m_presenceFd, presenceFilePath(m_realPath))) {
        ::close(m_presenceFd);
        m_presenceFd = -1;
    }
    return m_refreshing || m_presenceFd >= 0;
}

bool FileClaim::refreshLine(int fd, const QString &path)
{
    const std::optional<ClaimHolder> line = lineAt(fd);
    if (!line || !m_own.sameRun(*line)) {
        qCWarning(lcClaim) << "the file" << path << "no longer holds this run's line" << (line ? line->host : QString())
                           << "; it is no longer written";
        return false;
    }
    // The same file and the same length: the line is never missing for a
    // reader, and no new file takes the name of the one that is locked.
    const QByteArray text = holderLine(m_own);
    const bool written =
        ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size() && ::ftruncate(fd, text.size()) == 0;
    qCDebug(lcClaim) << "line refreshed:" << path << written;
    return true;
}

void FileClaim::readHolder()
{
    const QStringList places = m_lockPath.isEmpty()
                                   ? companionPlaces(m_realPath, QStringLiteral("lock"), Places::ToFind)
                                   : QStringList{m_lockPath};
    // A line names its holder only when its holder wrote it and holds it
    // still: a lock file of the user it names, its editor's byte locked now
    // (a line of another machine's, fresh, is named by take() itself). A
    // stale line of the user's own, or one that another user wrote in his
    // own words, names nobody.
    const std::optional<ClaimHolder> holder = firstLine(places, [](int fd, ClaimHolder &line) {
        line.known = line.known && ownedBy(fd, line.uid) && lockedByAnother(fd, EditorByte);
        return true;
    });
    m_holder = holder.value_or(ClaimHolder());
}

void FileClaim::giveUp()
{
    // A lock file that this refused start made goes again, unless another
    // run took a lock on it meanwhile.
    if (m_madeLockFile && m_lockFd >= 0 && lockByte(m_lockFd, F_WRLCK, PresenceByte)
        && stillNamed(m_lockFd, m_lockPath))
        removeOwnFile(m_lockPath);
    m_madeLockFile = false;
    dropLocks();
}

void FileClaim::removePresenceFiles()
{
    if (m_presenceFd >= 0) {
        const QString own = presenceFilePath(m_realPath);
        const std::optional<ClaimHolder> line = lineAt(m_presenceFd);
        if (line && m_own.sameRun(*line) && stillNamed(m_presenceFd, own))
            removeOwnFile(own);
        ::close(m_presenceFd);
        m_presenceFd = -1;
    }
    // What runs of this machine that are gone left (killed, or the power
    // cut); another machine's may be living, for all this one can tell.
    for (const QString &path : presenceFiles(m_realPath)) {
        const std::optional<ClaimHolder> ended = firstLine(
            QStringList{path}, [](int fd, ClaimHolder &run) { return endedHere(run) && ownedBy(fd, run.uid); });
        if (ended)
            removeOwnFile(path);
    }
}

void FileClaim::dropLocks()
{
    for (int *fd : {&m_lockFd, &m_dataFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void FileClaim::release()
{
    // The data file's lock last: until the lock file is settled, no start
    // of this machine gets past it.
    const auto dropDataLock = qScopeGuard([this] { dropLocks(); });
    removePresenceFiles();
    if (m_lockFd < 0) {
        m_own = ClaimHolder();
        return;
    }
    const std::optional<ClaimHolder> line = lineInLockFile();
    // What may go with the file: this run's own line, none (a --trotzdem
    // run writes none, and a full disk may have refused the editor's), or
    // that of a run of this machine, gone since nobody else holds a lock.
    // Another machine's line stays: its run may live, unseen by our locks.
    const bool nothingOfOthers = !line || (line->known && line->onThisMachine());
    // Both bytes for this run alone: nobody else is there, and nobody can
    // take a lock on the name while it goes away.
    const bool alone = lockByte(m_lockFd, F_WRLCK, EditorByte) && lockByte(m_lockFd, F_WRLCK, PresenceByte);
    if (alone && nothingOfOthers && stillNamed(m_lockFd, m_lockPath)) {
        removeOwnFile(m_lockPath);
    } else if (m_own.known && line && m_own.sameRun(*line)) {
        // Another run is still there: the file stays, but no line names a
        // run that has ended.
        const bool emptied = ::ftruncate(m_lockFd, 0) == 0;
        qCDebug(lcClaim) << "lock file left to the runs still there:" << m_lockPath << "line emptied" << emptied;
    }
    m_own = ClaimHolder();
    m_refreshing = false;
}

} // namespace rt
