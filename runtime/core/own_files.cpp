// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "own_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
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

bool makePrivateDirectory(const QString &dir)
{
    const QByteArray path = encoded(dir);
    struct stat st = {};
    if (::lstat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent == dir || (!QFileInfo(parent).isDir() && !makePrivateDirectory(parent)))
        return false;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // A directory is there after a power cut only once its parent is synced.
    syncDirectory(parent);
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace rt
