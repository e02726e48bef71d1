// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "own_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

namespace {

// True for the user's private group (a group of the user's name that is
// the user's own group and has no other members), which a folder made
// under the umask 002 gets: its write bit lets nobody else in.
bool isUsersPrivateGroup(gid_t gid)
{
    if (gid != ::getegid())
        return false;
    const passwd *user = ::getpwuid(::geteuid());
    const group *entry = ::getgrgid(gid);
    if (!user || !entry || std::strcmp(user->pw_name, entry->gr_name) != 0)
        return false;
    for (char **member = entry->gr_mem; *member; ++member) {
        if (std::strcmp(*member, user->pw_name) != 0)
            return false;
    }
    return true;
}

constexpr int MaxLinksOnTheWay = 8;

// True when nobody but the user and root can change what the path names:
// every part of it that exists belongs to one of them, and none lies in a
// folder that others may write and that is not sticky (where they could
// rename it away and put their own in its place). A link on the way counts
// by what it names. What does not exist yet the user makes, closed.
bool outOfOthersReach(const QString &path, int links)
{
    if (links > MaxLinksOnTheWay)
        return false;
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    struct stat parent = {};
    if (::lstat("/", &parent) != 0)
        return false;
    for (int k = 0; k < parts.size(); ++k) {
        if (writableByOthers(parent) && !(parent.st_mode & S_ISVTX))
            return false;
        const QString next = current + QLatin1Char('/') + parts.at(k);
        struct stat st = {};
        if (::lstat(encoded(next).constData(), &st) != 0)
            return errno == ENOENT;
        if (st.st_uid != 0 && st.st_uid != ::geteuid())
            return false;
        if (S_ISLNK(st.st_mode)) {
            const QStringList rest = parts.mid(k + 1);
            return outOfOthersReach(QFileInfo(next).symLinkTarget() + QLatin1Char('/') + rest.join(QLatin1Char('/')),
                                    links + 1);
        }
        if (!S_ISDIR(st.st_mode))
            return false;
        current = next;
        parent = st;
    }
    return true;
}

} // namespace

bool writableByOthers(const struct stat &dir)
{
    return (dir.st_mode & S_IWOTH) || ((dir.st_mode & S_IWGRP) && !isUsersPrivateGroup(dir.st_gid));
}

DirectoryHandle::DirectoryHandle(const QString &path)
    : m_fd(::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

DirectoryHandle::~DirectoryHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool isOwnFile(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool statName(const QString &path, struct stat *st)
{
    return ::lstat(encoded(path).constData(), st) == 0;
}

bool isOwnFileAt(const QString &path)
{
    struct stat st = {};
    return statName(path, &st) && isOwnFile(st);
}

int openOwnFile(const QString &path, int flags)
{
    const int fd = ::open(encoded(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !isOwnFile(st)) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int createOwnFile(int dirFd, const QString &name, int flags)
{
    return ::openat(dirFd, encoded(name).constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, OwnFileMode);
}

int createOwnTemporary(const QString &dir, const QString &prefix, QString *path)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const DirectoryHandle handle(dir);
    if (!handle.isValid())
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))]);
        const int fd = createOwnFile(handle.fd(), name, O_RDWR);
        if (fd >= 0) {
            *path = dir + QLatin1Char('/') + name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool removeOwnFile(const QString &path)
{
    const QFileInfo info(path);
    const DirectoryHandle dir(info.absolutePath());
    if (!dir.isValid())
        return false;
    const QByteArray name = encoded(info.fileName());
    struct stat st = {};
    if (::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnFile(st))
        return false;
    if (::unlinkat(dir.fd(), name.constData(), 0) != 0)
        return false;
    // The power-cut check (tests/crash/self_test.py) finds no removal whose
    // sync its model needs: an .alt is followed by its .neu's removal in the
    // same directory, whose entries a power cut keeps in order; a pair that
    // comes back meets whole contents and is removed again; a copy that
    // comes back holds what was saved, or what the restore question offers
    // again; a lock that comes back is stale; a temporary is removed by the
    // next start. The sync stays so that a removal is durable when this
    // returns, as a caller may take it to be, at the cost of one sync.
    ::fsync(dir.fd());
    return true;
}

void syncDirectory(const QString &dir)
{
    const DirectoryHandle handle(dir);
    if (handle.isValid())
        ::fsync(handle.fd());
}

namespace {

bool makeDirectories(const QString &dir)
{
    const QByteArray path = encoded(dir);
    struct stat st = {};
    if (::lstat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent == dir || (!QFileInfo(parent).isDir() && !makeDirectories(parent)))
        return false;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // A directory is there after a power cut only once its parent is synced.
    syncDirectory(parent);
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

bool makePrivateDirectory(const QString &dir)
{
    return outOfOthersReach(dir, 0) && makeDirectories(dir);
}

} // namespace rt
