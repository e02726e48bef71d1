// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

namespace rt {

// A text file opened for sequential reading, one field at a time, in the
// forgiving manner of the old field reader:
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
    // own regular file, not reached through a link (one of the program's
    // own files, in a directory that others may write).
    enum class Owner { Anyone, User };

    explicit InputFile(const QString &path, Owner owner = Owner::Anyone);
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
    QByteArray readRestOfLine();

    int m_fd = -1;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
};

// A text file opened for sequential writing, one field as one line: the
// field between double quotes, then CR LF. The old contents give way only
// when close() succeeds, as replaceFileContents() replaces them; every error
// leaves the old file as it was. Opening refuses a file that cannot be
// written at once (70), and a chain of links without an end (75).
class OutputFile
{
public:
    // The data file (replaceFileContents()), or one of the program's own
    // files (writeOwnFileContents()).
    enum class Kind { DataFile, OwnFile };

    explicit OutputFile(const QString &path, Kind kind = Kind::DataFile);
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void writeField(const QString &field);
    void close();
    // What the fields make, as close() writes it.
    const QByteArray &contents() const { return m_contents; }

private:
    QString m_path;
    Kind m_kind;
    QByteArray m_contents;
    bool m_open = false;
};

} // namespace rt
