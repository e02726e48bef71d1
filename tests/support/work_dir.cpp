// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "work_dir.h"

#include "codepage.h"
#include "companion_file.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Gives a test its own current directory and the file names and bytes to use in it. The
// constructor notes the old directory before it switches, and the destructor switches back before
// the member m_dir removes the temporary one.
QString ownCopyName()
{
    return QStringLiteral(".begriffe.txt.ungespeichert.") + rt::runName();
}

WorkDir::WorkDir()
    : m_previous(QDir::currentPath())
{
    QVERIFY2(m_dir.isValid(), "no temporary directory");
    QDir::setCurrent(m_dir.path());
}

WorkDir::~WorkDir()
{
    QDir::setCurrent(m_previous);
}

void WorkDir::write(const QString &name, const QByteArray &bytes) const
{
    QFile file(filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray WorkDir::read(const QString &name) const
{
    QFile file(filePath(name));
    // A file that is missing and one that is empty look the same here; exists() tells them apart.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool WorkDir::exists(const QString &name) const
{
    return QFile::exists(filePath(name));
}

QByteArray recordBytes(const QString &begriff, const QString &erklaerung)
{
    // Padding comes before encoding, so the widths count characters. A record takes 78 bytes: 20
    // and 50 for the fields, 4 quotes and two CR LF pairs.
    return '"' + rt::encodeCp1252(begriff.leftJustified(20, QLatin1Char(' '), true)) + "\"\r\n\""
           + rt::encodeCp1252(erklaerung.leftJustified(50, QLatin1Char(' '), true)) + "\"\r\n";
}

bool setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}
