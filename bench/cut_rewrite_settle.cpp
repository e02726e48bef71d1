// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The start's settle of a rewrite in place cut short, timed on big files:
// old contents of 1 MB and 16 MB in records of the data file's width, new
// contents that change the first record and the last, and a file torn as a
// disk that keeps sectors out of order leaves it (the old first sector, the
// new ones after it). Prints the time of rt::removeLeftoversOfSaves,
// which reads the three files, recognises the cut and puts the old contents
// back.
//   cut_rewrite_settle [MEGABYTES...]

#include "companion_file.h"
#include "file_replacement.h"
#include "own_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray records(qsizetype bytes, char mark)
{
    QByteArray record = QByteArray("\"") + QByteArray(20, mark) + "\"\r\n\"" + QByteArray(50, 'x') + "\"\r\n";
    QByteArray all;
    all.reserve(bytes + record.size());
    while (all.size() < bytes)
        all += record;
    return all;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList sizes = app.arguments().mid(1);
    if (sizes.isEmpty())
        sizes = {QStringLiteral("1"), QStringLiteral("16")};
    for (const QString &size : sizes) {
        QTemporaryDir dir;
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
        const QString data = dir.filePath(QStringLiteral("begriffe.txt"));
        const QByteArray old = records(size.toLongLong() << 20, 'a');
        QByteArray written = old;
        written.replace(0, 20, QByteArray(20, 'n'));
        written.replace(written.size() - 60, 20, QByteArray(20, 'n'));
        const QByteArray torn = old.left(512) + written.mid(512);
        write(data, torn);
        const QString real = rt::realFilePath(data);
        if (!rt::makePrivateDirectory(rt::stateDirectory()))
            qFatal("no state directory");
        write(rt::stateFile(real, QStringLiteral("alt")), old);
        write(rt::stateFile(real, QStringLiteral("neu")), written);
        QElapsedTimer timer;
        timer.start();
        rt::removeLeftoversOfSaves(data, {});
        const qint64 ms = timer.elapsed();
        QFile result(data);
        result.open(QIODevice::ReadOnly);
        std::printf("old contents %s MB: settled in %lld ms, the file %s\n", qPrintable(size),
                    static_cast<long long>(ms), result.readAll() == old ? "put back" : "left as it was");
    }
    return 0;
}
