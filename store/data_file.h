// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QString;
class RecordTable;

// The data file: no header, two lines per record (the term, then the
// explanation), each at full width between double quotes and ended by
// CR LF, records in table order, in code page 1252.

// The text as the file holds it: a character that code page 1252 cannot
// hold becomes "?", one per UTF-16 unit, as writing the file would make it.
QString asTheFileHoldsIt(const QString &text);

// The file's name as the program gives it ("a:begriffe.txt"); the runtime
// resolves it to the current directory.
extern const char *const DataFileName;

// Appends the file's records to the table, raising run-time errors as they
// come: 53 when there is no file, 62 when it ends between a term and its
// explanation, 9 on a fifty-first record. The table may then hold a part.
void readDataFile(RecordTable &table);

// Rewrites the file from records 1..anzahl. On failure the old file stays
// as it was and the error is raised. False when the file was rewritten where
// it is without its old contents kept on disk, so that a power cut during
// the save could have torn it (rt::replaceFileContents()).
bool writeDataFile(const RecordTable &table);

// The same for the program's own files in the data file's format (the
// recovery copy): only the user's own file is read, and it is written as
// one of the program's own. Given held, the file is one its run holds
// (rt::writeHeldOwnFile()): *held gets the descriptor that holds its lock.
void readOwnTable(const QString &path, RecordTable &table);
void writeOwnTable(const QString &path, const RecordTable &table, int *held = nullptr);

// The data file's path: as the current directory holds it, or, once
// fixDataFilePath() was called, the path it found then.
QString dataFilePath();

// The file that the path reaches (rt::realFilePath()), after which the
// files beside it are named; fixed with the path, so that they stay where
// the run began though the name becomes a link meanwhile.
QString realDataFilePath();

// True when the data file is a symbolic link that someone else planted in a
// directory that everyone may write, which is not followed.
bool dataFileIsForeignLink();

// Where the data file's name leads now, when it is a symbolic link: to the
// file it led to when the file was loaded; to another (a link appeared
// since, or its target changed); through a link that a save does not
// follow (Foreign: another user's in a folder others may write) or through
// which it makes no file (Dangling: a link to no file in such a folder).
// The link's target goes to *target.
enum class DataFileLink { AsLoaded, Elsewhere, Foreign, Dangling };
DataFileLink dataFileLinkNow(QString *target);

// Fixes the data file's path for the rest of the run, so that the file that
// was loaded is the one that is saved, though another program makes a file
// whose name matches better meanwhile ("begriffe.txt" beside "Begriffe.txt").
void fixDataFilePath();

// Remembers how the data file looks now (its contents, or that there is
// none, and where its name leads), before it is read and before any question at the start, so that
// a change while the run reads it or asks is seen at the save.
void rememberDataFileState();

// True when there is a data file to overwrite and its contents are no
// longer those rememberDataFileState() found or the last save wrote:
// another program has written, replaced or made it. Only the same bytes
// count as unchanged, whatever its time says.
bool dataFileChangedElsewhere();
