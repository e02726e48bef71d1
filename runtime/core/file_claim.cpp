// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_claim.h"

#include "companion_file.h"
#include "logging.h"
#include "own_files.h"
#include "runtime_error.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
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
constexpr qsizetype HolderLineMax = 512;

// True when taken; errno EAGAIN (or EACCES) when another holds it.
bool lockWhole(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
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

// True when the open lock file belongs to that user and a lock is on it.
bool writtenByItsHolder(int fd, uint uid)
{
    struct stat st = {};
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == uid_t(uid)
           && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// The box names the machine on a line of its own making: a name with a
// blank, a line break or a control character in it would let whoever wrote
// the line lay out the box.
bool plainHostName(const QString &host)
{
    return !host.isEmpty()
           && std::all_of(host.begin(), host.end(), [](QChar c) { return c.isPrint() && !c.isSpace(); });
}

ClaimHolder thisRun()
{
    ClaimHolder run;
    run.known = true;
    run.pid = qint64(::getpid());
    run.uid = uint(::geteuid());
    run.host = QSysInfo::machineHostName();
    run.since = QDateTime::currentDateTime();
    return run;
}

} // namespace

QByteArray holderLine(const ClaimHolder &holder)
{
    return QByteArray::number(holder.pid) + ' ' + QByteArray::number(holder.uid) + ' '
           + QByteArray::number(holder.since.toSecsSinceEpoch()) + ' ' + holder.host.toUtf8() + '\n';
}

bool ClaimHolder::onThisMachineAsMe() const
{
    return known && uid == ::geteuid() && host == QSysInfo::machineHostName();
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
    bool ok[3] = {};
    holder.pid = fields.at(0).toLongLong(&ok[0]);
    holder.uid = fields.at(1).toUInt(&ok[1]);
    holder.since = QDateTime::fromSecsSinceEpoch(fields.at(2).toLongLong(&ok[2]));
    holder.host = QString::fromUtf8(fields.at(3));
    holder.known = ok[0] && ok[1] && ok[2] && holder.since.isValid() && plainHostName(holder.host);
    return holder;
}

FileClaim::FileClaim(const QString &realPath)
    : m_realPath(realPath)
{
}

FileClaim::~FileClaim()
{
    release();
    if (m_dataFd >= 0)
        ::close(m_dataFd);
}

FileClaim::Result FileClaim::take()
{
    const Lock data = lockDataFile();
    const Lock file = data == Lock::Busy ? Lock::Impossible : lockLockFile();
    if (data == Lock::Busy || file == Lock::Busy) {
        readHolder();
        qCInfo(lcClaim) << "refused:" << m_realPath << (data == Lock::Busy ? "the file" : "its lock file") << "is held"
                        << m_holder.pid << m_holder.host;
        return Result::Refused;
    }
    if (data == Lock::Impossible && file == Lock::Impossible) {
        qCInfo(lcClaim) << "unguarded: no lock possible for" << m_realPath;
        return Result::Unguarded;
    }
    qCDebug(lcClaim) << "held:" << m_realPath << "file lock" << (data == Lock::Taken) << "lock file" << m_lockPath;
    return Result::Held;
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

FileClaim::Lock FileClaim::lockLockFile()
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
            if (fd < 0 && errno == EEXIST)
                fd = openOwnFile(path, O_RDWR);
            if (fd < 0) {
                qCDebug(lcClaim) << "lock file not usable:" << path << ::strerror(errno);
                break;
            }
            if (!lockWhole(fd)) {
                const int error = errno;
                ::close(fd);
                if (!heldByAnother(error))
                    break;
                m_lockPath = path;
                return Lock::Busy;
            }
            if (!stillNamed(fd, path)) {
                ::close(fd);
                continue;
            }
            // Who holds it, for a start that is refused; the lock, not this
            // line, keeps others out, so it need not survive a power cut.
            const QByteArray line = holderLine(thisRun());
            if (::ftruncate(fd, 0) == 0) {
                const bool written = ::pwrite(fd, line.constData(), size_t(line.size()), 0) == line.size();
                Q_UNUSED(written);
            }
            m_lockFd = fd;
            m_lockPath = path;
            return Lock::Taken;
        }
    }
    return Lock::Impossible;
}

void FileClaim::readHolder()
{
    m_holder = ClaimHolder();
    const QStringList places = m_lockPath.isEmpty()
                                   ? companionPlaces(m_realPath, QStringLiteral("lock"), Places::ToFind)
                                   : QStringList{m_lockPath};
    for (const QString &path : places) {
        // Only read, and without waiting: a FIFO planted under the name
        // must not hang a start that is refused anyway.
        const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        char buffer[HolderLineMax];
        const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
        if (n <= 0)
            continue;
        std::optional<ClaimHolder> holder = parseHolderLine(QByteArray(buffer, int(n)));
        if (!holder)
            continue;
        // A line names its holder only when its holder wrote it and holds
        // it still: a lock file of the user it names, locked now. A stale
        // line of the user's own, or one that another user wrote in his
        // own words, names nobody.
        holder->known = holder->known && writtenByItsHolder(fd, holder->uid);
        m_holder = *holder;
        return;
    }
}

void FileClaim::release()
{
    if (m_lockFd < 0)
        return;
    if (stillNamed(m_lockFd, m_lockPath))
        removeOwnFile(m_lockPath);
    ::close(m_lockFd);
    m_lockFd = -1;
}

} // namespace rt
