// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scratch_disk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Mounts real file systems, so that a test meets genuine errors on a full or read-only disk. Both
// factories and setReadOnly() go through one helper, which checks for root first and puts the
// reason for a failure into *why. A ScratchDisk is created only once its mount has succeeded, so
// the destructor has a mount to undo.
bool mountOrSay(const char *source, const QString &at, const char *type, unsigned long flags, const QByteArray &options,
                QString *why)
{
    if (!ScratchDisk::runAsRoot()) {
        *why = QStringLiteral("needs root: mounting a file system for the test takes CAP_SYS_ADMIN");
        return false;
    }
    if (::mount(source, QFile::encodeName(at).constData(), type, flags,
                options.isEmpty() ? nullptr : options.constData())
        != 0) {
        *why = QStringLiteral("mount at %1 refused: %2").arg(at, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace

bool ScratchDisk::runAsRoot()
{
    return ::geteuid() == 0;
}

std::unique_ptr<ScratchDisk> ScratchDisk::tmpfs(const QString &at, const QByteArray &options, QString *why)
{
    QDir().mkpath(at);
    if (!mountOrSay("tmpfs", at, "tmpfs", MS_NOSUID | MS_NODEV, options, why))
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ScratchDisk>(new ScratchDisk(at, false));
}

std::unique_ptr<ScratchDisk> ScratchDisk::bind(const QString &from, const QString &at, QString *why)
{
    QDir().mkpath(at);
    if (!mountOrSay(QFile::encodeName(from).constData(), at, nullptr, MS_BIND, QByteArray(), why))
        return nullptr;
    return std::unique_ptr<ScratchDisk>(new ScratchDisk(at, true));
}

ScratchDisk::~ScratchDisk()
{
    // A current directory on the disk would keep it busy.
    if (m_entered)
        QDir::setCurrent(QDir::rootPath());
    ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    // Going back only after the unmount matters when the disk covered the previous directory: the
    // path then leads to the original directory again.
    if (m_entered)
        QDir::setCurrent(m_previous);
}

bool ScratchDisk::enter()
{
    // A second call must not store the path again: m_previous would then name the disk itself, and
    // the destructor would return there.
    if (m_entered)
        return QDir::setCurrent(m_path);
    m_previous = QDir::currentPath();
    m_entered = QDir::setCurrent(m_path);
    return m_entered;
}

bool ScratchDisk::setReadOnly(bool readOnly, QString *why)
{
    // A bind mount takes its read-only flag only from a remount of the bind.
    unsigned long flags = MS_REMOUNT | (m_bind ? MS_BIND : MS_NOSUID | MS_NODEV);
    // A remount sets the flags anew, so leaving MS_RDONLY out is what makes the disk writable
    // again.
    if (readOnly)
        flags |= MS_RDONLY;
    return mountOrSay(nullptr, m_path, nullptr, flags, QByteArray(), why);
}

bool ScratchDisk::fill(const QString &name)
{
    const int fd = ::open(QFile::encodeName(filePath(name)).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {}
    // Read errno before another call can change it. An error other than ENOSPC means that writing
    // stopped for some other reason than a full disk.
    const bool full = errno == ENOSPC;
    // Single bytes into the last partial page, so that not one is left.
    while (full && ::write(fd, "x", 1) == 1) {}
    ::close(fd);
    return full;
}
