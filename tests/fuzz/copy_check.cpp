// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "copy_check.h"

#include "data_file.h"
#include "fuzz_support.h"
#include "record_table.h"
#include "recovery_copy.h"
#include "runtime_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

// The copy beside the data file, under the single name of the earlier
// version's runs, which a start still offers.
QString copyPath()
{
    return QFileInfo(dataFilePath()).dir().filePath(QStringLiteral(".begriffe.txt.ungespeichert"));
}

// Takes over once readRecoveryCopy() has refused the input as damaged. Returns an empty string
// when the copy was moved aside byte for byte and is not offered a second time, otherwise the
// first fault found.
QString damagedCopyFault(const QByteArray &bytes)
{
    const QString aside = putRecoveryCopyAside();
    if (aside.isEmpty())
        return QStringLiteral("a damaged copy was not put aside");
    QFile kept(aside);
    // Compared before the removal below, which happens whatever the result, so that no put-aside
    // file piles up from input to input.
    const bool whole = kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes;
    kept.remove();
    if (!whole)
        return QStringLiteral("the damaged copy put aside is not the copy");
    if (offerRecoveryCopy())
        return QStringLiteral("a damaged copy is offered again");
    return QString();
}

// Follows records that did load through the rest of a run: into its own copy, back from it,
// through the data file and to the orderly end. The first fault ends the check.
QString restoredRecordsFault(const RecordTable &restored)
{
    if (!writeRecoveryCopy(restored))
        return QStringLiteral("the restored records give no copy");
    // The loaded copy may go only once the run's own holds its records, so this is asked after the
    // write.
    if (QFileInfo::exists(copyPath()))
        return QStringLiteral("the restored copy is left beside the run's own");
    RecordTable again;
    try {
        readOwnTable(ownRecoveryCopy(), again);
    } catch (const rt::RuntimeError &e) {
        return unexpected("reading the copy of restored records", e.number());
    }
    if (!sameRecords(restored, again))
        return QStringLiteral("the copy of restored records reads in differently");
    const QString saved = dataFileRoundTripFault(restored);
    if (!saved.isEmpty())
        return saved;
    // The name is fetched before the removal, so that the check below looks at the path that was
    // written.
    const QString own = ownRecoveryCopy();
    removeRecoveryCopy();
    if (QFileInfo::exists(own) || offerRecoveryCopy())
        return QStringLiteral("a copy is left after an orderly end");
    return QString();
}

} // namespace

QString restoringFault(const QByteArray &bytes)
{
    // Each input on its own: no data file from the one before.
    QFile::remove(dataFilePath());
    if (!putFile(copyPath(), bytes))
        return QStringLiteral("cannot write the input file");
    // Must come first: the time and the records read below are those of the copy chosen here.
    if (!offerRecoveryCopy())
        return QStringLiteral("the copy is not found");
    if (!recoveryCopyTime().isValid())
        return QStringLiteral("the copy has no time to offer");

    RecordTable restored;
    try {
        readRecoveryCopy(restored);
    } catch (const rt::RuntimeError &e) {
        // Damage is an expected outcome for arbitrary bytes; an error of another number is itself
        // a fault.
        if (!damagedFileError(e.number()))
            return unexpected("the restore", e.number());
        return damagedCopyFault(bytes);
    }
    return restoredRecordsFault(restored);
}
