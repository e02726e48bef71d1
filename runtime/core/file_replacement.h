// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct timespec;

namespace rt {

// How a file's contents give way to new ones, so that a file holds its old
// contents or the new ones, whole, whatever happens in between.
//
// Not QSaveFile: it follows no rule of its own for a symbolic link, replaces
// a write-protected file whose directory lets it, gives a file with further
// hard links a new inode behind their back, knows no way for a file in a
// directory that takes no new file, and names its temporary file in a way
// that a clean-up could not tell from a file of the user's.
//
// A data file is replaced through a temporary file beside it that is synced
// and renamed over it, after which the directory is synced; a directory that
// cannot be synced does not fail the save. A symbolic link stays a link to
// the rewritten file, whose permission bits are kept. A file without any
// write permission bit is refused (70) whoever runs the program, root
// included; so is one that the user may not write (which for root is only
// one on a read-only file system or marked immutable). A file with further hard links, or in a directory that
// takes no new file, is rewritten in place instead: its old and its new
// contents wait in the state directory until the new ones are synced, so
// that the next start can tell a rewrite that was cut short (and put the old
// contents back) from a file that another program changed since. Where no
// state directory can be had, the file is still rewritten in place, the old
// contents kept only in memory. Every error is raised as a run-time error.
void replaceFileContents(const QString &path, const QByteArray &bytes);

// The file that a save through the path writes: links followed (by the rule
// of followLinks()); a file without any write permission bit, or one that
// its user may not write, raises 70.
QString writableTarget(const QString &path);

// Writes one of the program's own files (a recovery copy, a backup): through
// a temporary file of its own beside it, mode 0600, renamed over the name
// only when the name is free or already the user's own regular file (EEXIST
// otherwise), the directory synced. Given a time, the file carries it as its
// time of last change.
void writeOwnFileContents(const QString &path, const QByteArray &bytes, const struct timespec *modified = nullptr);

// The prefix of the program's temporary files for a file of that name; a
// temporary is the prefix and six characters.
QString temporaryPrefix(const QString &fileName);

// At the start of a run that holds the file: settles a rewrite in place
// that was cut short and removes the temporary files that saves cut short
// left of the file, of its rewrite's copies and of the other files named.
// Raises nothing.
void removeLeftoversOfSaves(const QString &path, const QStringList &others);

// The old contents that a cut rewrite left and that could not be put back
// because another program has changed the file since; empty when there are
// none.
QString keptOldContents(const QString &path);

} // namespace rt
