// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

namespace rt {

// The file that a path reaches: every symbolic link on the way followed,
// a dangling one too, and the directory in its canonical form, so that the
// same file under another path or through a link gives the same name.
// Raises nothing.
QString realFilePath(const QString &path);

// Follows a chain of symbolic links to the last name, existing or not;
// a chain that does not end raises 75, a link that someone else planted in
// a directory that others may write (group or everyone, sticky or not)
// raises 70.
QString followLinks(const QString &path);

// The same for a file that is to be written: a link in such a directory
// that names no file yet raises 70 too, since nothing is made through it.
QString followLinksToWrite(const QString &path);

// True when new files can be made in the directory.
bool directoryTakesNewFiles(const QString &dir);

// The program's name as its own files and its state directory carry it: the
// application's name, which the program sets at its start, before any file
// is touched.
QString programName();

// True when nobody but the user (and root) can remove or replace a file of
// the user's in the directory: it is the user's or root's, and neither its
// group nor everyone may write it, unless it is sticky.
bool directoryKeepsOwnFiles(const QString &dir);

// The user's state directory for the program ($XDG_STATE_HOME, else
// ~/.local/state, then the program's name). It is made only when a file must go
// there (makePrivateDirectory()), so that an ordinary run leaves no trace
// of it.
QString stateDirectory();

// Files that belong to one data file for a while: beside it as a hidden
// file named after its real name (".begriffe.txt.lock"), or in the state
// directory under a name that the data file's real path makes unique
// ("begriffe.txt-<16 hex digits>.lock").
QString besideFile(const QString &realPath, const QString &suffix);
QString stateFile(const QString &realPath, const QString &suffix);
// Where a file of that suffix goes, in the order it is tried: beside the
// data file where its directory takes new files, then in the state
// directory. Where one may lie that an earlier run put there: both.
enum class Places { ToWrite, ToFind };
QStringList companionPlaces(const QString &realPath, const QString &suffix, Places which = Places::ToWrite);

// Makes the directory of such a place where it is the state directory and
// not there yet; false when the place cannot be had.
bool prepareCompanionPlace(const QString &place);

// 16 hex digits that tell one data file's real path from another's.
QString fileKey(const QString &realPath);

// The name that tells this run's files from every other run's, on any
// machine: the host name (letters, digits, '-' and '_' kept, '.' too, any
// other character as '_'), the process id and the second of the run's first
// question for it, joined by dots ("rechner.4711.1767000000"). The same
// for the whole run.
QString runName();

// True for a name that runName() could have given on some machine; its
// host goes to *host.
bool isRunName(QStringView name, QString *host = nullptr);

// The host part that runName() gives this machine.
QString runHost();

// True when the directory lies on a file system of this machine's own
// (not a network or FUSE file system): only there does every process that
// can open a file see the locks on it. A directory that cannot be asked
// counts as not local.
bool onLocalFileSystem(const QString &dir);
// The same for the file system of an open file.
bool onLocalFileSystem(int fd);

} // namespace rt
