// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz_support.h"

#include "data_file.h"
#include "record_table.h"
#include "runtime_error.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

// A longer file already at the path is truncated first, so no tail of an earlier input remains;
// the mode counts only when the file is created.
bool putFile(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure, as does -1. Empty input passes: 0 bytes written equals
    // size 0 and leaves an empty file.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // The close stands first in the condition so that the descriptor is released even after a
    // failed write.
    return ::close(fd) == 0 && written;
}

bool damagedFileError(int number)
{
    return number == rt::err::InputPastEndOfFile || number == rt::err::SubscriptOutOfRange;
}

QString unexpected(const char *where, int number)
{
    return QStringLiteral("%1 raised error %2").arg(QLatin1String(where)).arg(number);
}

bool sameRecords(const RecordTable &a, const RecordTable &b)
{
    // The counts must agree before the loop, since its one bound indexes both tables. Records
    // count from 1, and two empty tables are equal.
    if (a.anzahl != b.anzahl)
        return false;
    for (rt::Integer k = 1; k <= a.anzahl; k += 1) {
        if (a.daten(k).begriff.text() != b.daten(k).begriff.text()
            || a.daten(k).erklaerung.text() != b.daten(k).erklaerung.text())
            return false;
    }
    return true;
}

QString dataFileRoundTripFault(const RecordTable &loaded)
{
    RecordTable again;
    try {
        // This replaces the data file, so the bytes that were loaded from it are gone afterwards.
        writeDataFile(loaded);
        readDataFile(again);
    } catch (const rt::RuntimeError &e) {
        // Even 62 and 9 are faults here, because the file being read was just written by the
        // program itself.
        return unexpected("writing back and reading again", e.number());
    }
    if (!sameRecords(loaded, again))
        return QStringLiteral("records written back read in differently");
    return QString();
}
