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
// The file that a save through the path writes: links followed (by the rule
// of followLinks()); a file without any write permission bit, or one that
// its user may not write, raises 70.
QString writableTarget(const QString &path);

// Gives the file that writableTarget() returned the new contents. It is
// replaced through a temporary file beside it that is synced with its
// owner, group and mode and renamed over it, after which the directory is
// synced; a directory that cannot be synced does not fail the save. A
// symbolic link stays a link to the rewritten file, whose permission bits
// are kept. A file with further hard links, in a directory that takes no
// new file, or whose owner and group a new file could not keep, is
// rewritten in place instead: its old and its new contents wait in the
// state directory (or, where that takes no file, beside it) until the new
// ones are synced, so that the next start can tell a rewrite that was cut
// short (and put the old contents back) from a file that something else
// wrote since. Where neither place takes a file, the file is still
// rewritten in place, the old contents kept only in memory: false then,
// for a save that a power cut could have torn; true otherwise. Every error
// is raised as a run-time error.
bool replaceFileContents(const QString &target, const QByteArray &bytes);

// Writes one of the program's own files (a recovery copy, a backup): through
// a temporary file of its own beside it, mode 0600, renamed over the name
// only when the name is free or already the user's own regular file (EEXIST
// otherwise), the directory synced. Given a time, the file carries it as its
// time of last change.
void writeOwnFileContents(const QString &path, const QByteArray &bytes, const struct timespec *modified = nullptr);

// The same for a file that its run holds while it runs (a run's own
// recovery copy): the temporary is write-locked (lockWhole()) from its making
// on, and is held (holdForReading()) before it takes the name. The
// descriptor that holds it; the caller closes it, which ends the hold, once
// the file is removed or another has taken its name.
int writeHeldOwnFile(const QString &path, const QByteArray &bytes);

// Hands the write lock of the open file (the user's own, at path) to a new
// descriptor that is open only for reading, as a read lock, and closes fd:
// a file held open for writing would keep its file system from being made
// read-only (a stick, a state directory on a disk of its own), while any
// write lock that another run tries (lockWhole()) still meets the read lock.
// The new descriptor, or -1 with errno set (fd then stays as it was).
int holdForReading(int fd, const QString &path);

// Takes an OFD write lock on all of the open file (shared: a read lock, for
// a file open only for reading), without waiting; false (errno set) when
// another open file holds a lock on it that stands against it.
bool lockWhole(int fd, bool shared = false);

// The prefix of the program's temporary files for a file of that name; a
// temporary is the prefix and six characters.
QString temporaryPrefix(const QString &fileName);

// What the start found of a rewrite in place that a run left unfinished,
// and what it did about it.
struct CutRewrite
{
    enum class Found {
        Nothing, // no rewrite was left unfinished
        Finished, // the file held the new contents whole; the copies went
        Undone, // it held what a cut rewrite leaves; the old contents are back
        Changed, // it holds what no cut rewrite leaves: it stays as it is
        Unsettled, // the file or the copies could not be read or written
    };
    Found found = Found::Nothing;
    // Where the old contents stay (Changed, Unsettled).
    QString oldContents;
};

// At the start of a run that holds the file: settles a rewrite in place
// that was cut short and removes the temporary files that saves cut short
// left of the file, of its rewrite's copies and of the other files named.
// Raises nothing.
CutRewrite removeLeftoversOfSaves(const QString &path, const QStringList &others);

} // namespace rt
