// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A fresh temporary directory that is the current directory while the
// object lives, so the program finds its data file there.
class WorkDir
{
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir &) = delete;
    WorkDir &operator=(const WorkDir &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    bool exists(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The name of this process's own recovery copy beside begriffe.txt: the
// earlier version's single name and the run's (rt::runName()). A copy
// planted under the single name stands for one that a killed run left.
QString ownCopyName();

// Sets a file's modification time; false when it cannot.
bool setModified(const QString &path, const QDateTime &when);

// The bytes of one record as the data file holds it: both fields at full
// width between quotes, each line ended by CR LF, in code page 1252.
QByteArray recordBytes(const QString &begriff, const QString &erklaerung);
