// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <memory>

// A file system mounted for one test and lazily unmounted when the object
// goes: a small tmpfs, or a bind mount of a directory. Mounting takes root
// (CAP_SYS_ADMIN); without it the factories return nothing and say why.
class ScratchMount
{
public:
    static std::unique_ptr<ScratchMount> tmpfs(const QString &at, qint64 bytes, QString *why);
    static std::unique_ptr<ScratchMount> bind(const QString &from, const QString &at, QString *why);
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    QString path() const { return m_path; }
    // Remounts the file system read-only or writable again.
    bool setReadOnly(bool readOnly, QString *why);

private:
    ScratchMount(const QString &path, bool isBind)
        : m_path(path)
        , m_bind(isBind)
    {
    }

    QString m_path;
    bool m_bind;
};
