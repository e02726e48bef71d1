// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "own_files.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace rt {

// Makes reads of fd go past the caches of a network or FUSE file system's
// client (one that onLocalFileSystem() does not count as local): sshfs
// answers for a file's size from its own cache for 20 s, and the kernel
// reads no byte beyond the size it was told, so that a record another
// machine appended moments ago would not be read. Local file systems keep
// their reads as they are.
void readPastCaches(int fd);
// read(2) that is not cut short by a signal and, where the file system
// refuses a direct read of this buffer, reads through the caches instead.
ssize_t readSome(int fd, void *buffer, size_t size);

// A text file opened for sequential reading, one field at a time. The
// field rules take what a hand or another editor may have made of the
// file, not only what the program writes:
// - blanks (spaces, tabs) and empty lines before a field are skipped;
// - a quoted field runs from its opening quote to the last quote before the
//   end of its line, so a field with inner quotes reads back as written;
//   anything behind that last quote is dropped with the line end;
// - an unquoted field runs to a comma or the line end, trailing blanks cut;
// - lines may end in CR LF, LF or CR; a Ctrl-Z byte ends the file.
// Every failure raises a run-time error: 53 for a missing file, 62 for a
// read past the end, the mapped number of any system error.
class InputFile
{
public:
    // Whose file may be read: any that the user may read, or only the user's
    // own (one of the program's own files, in a directory that others may
    // write).
    explicit InputFile(const QString &path, FileOwner owner = FileOwner::Anyone);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // True when nothing but blanks and line ends is left.
    bool atEnd();
    QString readField();
    void close();

private:
    int peek();
    int get();
    void fill();
    void skipBlanks();
    enum class Stop { AtLineEnd, AtComma };
    QByteArray readUpTo(Stop stop);
    QByteArray readQuotedField();
    QByteArray readBareField();

    int m_fd = -1;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
};

// A text file opened for sequential writing, one field as one line: the
// field between double quotes, then CR LF. Nothing reaches the file before
// close(), which hands the whole contents to replaceFileContents() (the data
// file) or writeOwnFileContents() (the program's own files); what an error
// leaves is what those say. Opening the data file refuses one that cannot
// be written (70), and a chain of links without an end (75).
class OutputFile
{
public:
    // Anyone's file: the data file (replaceFileContents()); the user's own:
    // one of the program's own files (writeOwnFileContents()).
    explicit OutputFile(const QString &path, FileOwner owner = FileOwner::Anyone);
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void writeField(const QString &field);
    // False for a data file that was rewritten where it is without its old
    // contents kept on disk (replaceFileContents()). Given held, one of the
    // program's own files is written as a file its run holds
    // (writeHeldOwnFile()), and *held gets the descriptor that holds it.
    bool close(int *held = nullptr);
    // What the fields make, as close() writes it.
    const QByteArray &contents() const { return m_contents; }

private:
    // The data file's target as opening checked it (writableTarget()).
    QString m_path;
    FileOwner m_owner;
    QByteArray m_contents;
    bool m_open = false;
};

} // namespace rt
