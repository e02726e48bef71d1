// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scratch_mount.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Mounts scratch file systems and ties each to an object whose destructor detaches it. Both
// factories and the remount in setReadOnly go through this one helper, which returns false and
// writes the reason to why on failure. An object is created only after its mount succeeded, so the
// destructor has a mount to undo.
bool mountOrSay(const char *source, const QString &at, const char *type, unsigned long flags, const QByteArray &options,
                QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("not run as root: mounting a file system for the test takes CAP_SYS_ADMIN");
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

std::unique_ptr<ScratchMount> ScratchMount::tmpfs(const QString &at, qint64 bytes, QString *why)
{
    // The mount point must exist before the mount call.
    QDir().mkpath(at);
    // For 65536 bytes the options read "size=65536,mode=0755".
    if (!mountOrSay("tmpfs", at, "tmpfs", MS_NOSUID | MS_NODEV, "size=" + QByteArray::number(bytes) + ",mode=0755",
                    why))
        return nullptr;
    // The constructor is private, out of reach of std::make_unique. The false makes setReadOnly
    // choose the tmpfs flags.
    return std::unique_ptr<ScratchMount>(new ScratchMount(at, false));
}

std::unique_ptr<ScratchMount> ScratchMount::bind(const QString &from, const QString &at, QString *why)
{
    QDir().mkpath(at);
    if (!mountOrSay(QFile::encodeName(from).constData(), at, nullptr, MS_BIND, QByteArray(), why))
        return nullptr;
    return std::unique_ptr<ScratchMount>(new ScratchMount(at, true));
}

ScratchMount::~ScratchMount()
{
    ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

bool ScratchMount::setReadOnly(bool readOnly, QString *why)
{
    // A bind mount takes its read-only flag only from a remount of the bind.
    unsigned long flags = MS_REMOUNT | (m_bind ? MS_BIND : MS_NOSUID | MS_NODEV);
    // A remount without this flag makes the file system writable again.
    if (readOnly)
        flags |= MS_RDONLY;
    return mountOrSay(nullptr, m_path, nullptr, flags, QByteArray(), why);
}
