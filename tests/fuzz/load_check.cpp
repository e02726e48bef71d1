// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "load_check.h"

#include "data_file.h"
#include "fuzz_support.h"
#include "record_table.h"
#include "runtime_error.h"
#include "sequential_file.h"

#include <QByteArray>
#include <QString>

namespace {

// Walks the data file to its end without storing a field; size is the file's length in bytes and
// bounds the walk.
QString fieldReaderFault(qsizetype size)
{
    try {
        rt::InputFile in(dataFilePath());
        // Every field takes at least one byte; more fields than bytes would
        // mean the reader stands still.
        for (qsizetype fields = 0; !in.atEnd(); ++fields) {
            // The counter holds the reads already done. A file of 3 bytes therefore allows four
            // reads, and the round after the fourth reports the fault instead of looping for ever.
            if (fields > size)
                return QStringLiteral("the field reader makes no progress");
            in.readField();
        }
        in.close();
    } catch (const rt::RuntimeError &e) {
        // No error is excused here, not even 62, since the end is tested before every read.
        return unexpected("the field reader", e.number());
    }
    return QString();
}

} // namespace

QString loadingFault(const QByteArray &bytes)
{
    if (!putFile(dataFilePath(), bytes))
        return QStringLiteral("cannot write the input file");
    // The field reader has to go first: the round trip at the end overwrites the input file.
    const QString reader = fieldReaderFault(bytes.size());
    if (!reader.isEmpty())
        return reader;

    RecordTable loaded;
    try {
        readDataFile(loaded);
    } catch (const rt::RuntimeError &e) {
        // A permitted error ends the check as a success, and the partly filled table is not
        // compared.
        return damagedFileError(e.number()) ? QString() : unexpected("the loader", e.number());
    }
    return dataFileRoundTripFault(loaded);
}
