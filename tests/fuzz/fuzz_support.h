// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QByteArray;
class QString;
class RecordTable;

// What the fuzz checks share: putting an input on disk, the errors a
// damaged file may cause, and the round trip of loaded records.

// Writes the bytes as a new regular file of the user's, mode 0600.
bool putFile(const QString &path, const QByteArray &bytes);

// 62 input past end, 9 a fifty-first record.
bool damagedFileError(int number);

// "WHERE raised error NUMBER".
QString unexpected(const char *where, int number);

bool sameRecords(const RecordTable &a, const RecordTable &b);

// Saves the records as the data file and reads them again: what went
// wrong, or an empty text when they came back unchanged.
QString dataFileRoundTripFault(const RecordTable &loaded);
