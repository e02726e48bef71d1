// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Ends a test whose disk could not be mounted: without root it skips and
// says why; as root, where every case must run, it fails.
#define SCRATCH_DISK_MISSING(why)                                                                                      \
    do {                                                                                                               \
        if (ScratchDisk::runAsRoot())                                                                                  \
            QFAIL(qPrintable(why));                                                                                    \
        QSKIP(qPrintable(why));                                                                                        \
    } while (false)

// A file system mounted for one test, so that saving fails for real, and
// lazily unmounted when the object goes: a small tmpfs, or a bind mount of
// a directory (onto itself, to make that directory read-only in place).
// Mounting takes root (CAP_SYS_ADMIN); without it the factories return
// nothing and say why.
class ScratchDisk
{
public:
    // tmpfs options such as "size=64k" or "size=64k,nr_inodes=2".
    static std::unique_ptr<ScratchDisk> tmpfs(const QString &at, const QByteArray &options, QString *why);
    static std::unique_ptr<ScratchDisk> bind(const QString &from, const QString &at, QString *why);
    static bool runAsRoot();
    ~ScratchDisk();
    ScratchDisk(const ScratchDisk &) = delete;
    ScratchDisk &operator=(const ScratchDisk &) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }

    // Makes the disk the current directory until it goes. A disk mounted
    // over the current directory is seen there only once it is entered.
    bool enter();
    // Remounts the file system read-only or writable again.
    bool setReadOnly(bool readOnly, QString *why);
    // Writes the named file until not one byte is left; false when the
    // disk did not fill up.
    bool fill(const QString &name);

private:
    ScratchDisk(const QString &path, bool isBind)
        : m_path(path)
        , m_bind(isBind)
    {
    }

    QString m_path;
    bool m_bind;
    bool m_entered = false;
    QString m_previous;
};
