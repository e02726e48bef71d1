// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QString;
class RecordTable;

// The data file: no header, two lines per record (the term, then the
// explanation), each at full width between double quotes and ended by
// CR LF, records in table order, in code page 1252.

// The file's path as the program names it; resolved to the current
// directory by the runtime.
extern const char *const DATENDATEI;

// Appends the file's records to the table, raising run-time errors as they
// come: 53 when there is no file, 62 when it ends between a term and its
// explanation, 9 on a fifty-first record. The table may then hold a part.
void datei_lesen(RecordTable &tabelle);

// Rewrites the file from records 1..anzahl. On failure the old file stays
// as it was and the error is raised.
void datei_schreiben(const RecordTable &tabelle);

// The same for any file in the data file's format.
void tabelle_lesen(const QString &pfad, RecordTable &tabelle);
void tabelle_schreiben(const QString &pfad, const RecordTable &tabelle);

// The data file as the current directory holds it.
QString datendatei();
