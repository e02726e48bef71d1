// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

struct stat;

namespace rt {

// The files the program makes beside the data file live in directories that
// other users may write too. A name there may be a link or a file that
// someone else planted, so every file of the program's own is created
// exclusively without following a link, relative to an open directory, is
// readable by its owner alone, and only a file that is plainly the user's
// own (a regular file of theirs, not a link) is ever read as one of the
// program's files, written or removed.

// Every file of the program's own is made with these bits.
constexpr mode_t OwnFileMode = 0600;

// Whose file a file operation may meet: anyone's that the user may use (the
// data file, which others may share), or only the user's own regular file,
// not reached through a link (one of the program's own files).
enum class FileOwner { Anyone, User };

// The path as the system calls take it.
QByteArray encoded(const QString &path);

// An open directory; an invalid one when it could not be opened.
class DirectoryHandle
{
public:
    explicit DirectoryHandle(const QString &path);
    ~DirectoryHandle();
    DirectoryHandle(const DirectoryHandle &) = delete;
    DirectoryHandle &operator=(const DirectoryHandle &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// True for a directory that others may write: its group (unless it is the
// user's private group) or everyone, sticky or not.
bool writableByOthers(const struct stat &dir);

// True for a regular file of the user who runs the program.
bool isOwnFile(const struct stat &st);

// The name's status without following a link; false when there is none.
bool statName(const QString &path, struct stat *st);

// True when the name is the user's own regular file.
bool isOwnFileAt(const QString &path);

// Opens the user's own regular file for reading; -1 with errno set (ELOOP for a
// link, EPERM for anyone else's file) otherwise.
int openOwnFile(const QString &path, int flags);

// Creates a file of the given name with OwnFileMode, failing where anything
// has that name already; -1 with errno set.
int createOwnFile(int dirFd, const QString &name, int flags);

// Creates a file named prefix + six random characters in the directory;
// the descriptor, or -1 with errno set. The full name goes to *path.
int createOwnTemporary(const QString &dir, const QString &prefix, QString *path);

// Removes the name only when it is the user's own regular file, and makes
// the removal durable. False when there was nothing of theirs to remove.
bool removeOwnFile(const QString &path);

// A directory's entries made durable; a directory that cannot be synced is
// left as it is.
void syncDirectory(const QString &dir);

// Makes the directory and whatever of its parents is missing with mode
// 0700, each made durable in its parent before anything goes into it. True
// when the directory is there, the user's own and not a link, and nobody
// but the user and root can change any part of its path: no part belongs
// to another user or lies in a folder that others may write and that is
// not sticky, a link on the way judged by what it names. Otherwise nothing
// is made.
bool makePrivateDirectory(const QString &dir);

} // namespace rt
