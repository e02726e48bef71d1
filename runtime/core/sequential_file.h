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
    explicit InputFile(const QString &path);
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
// when close() succeeds: the new text goes to a temporary file beside the
// target, is synced, and replaces the target in one rename. Every error is
// raised before that rename and leaves the old file as it was; the
// directory is synced after the rename, and a directory that cannot be
// synced does not fail the save, so a crash right then may still bring the
// old file back. A symbolic link stays a link to the rewritten file, whose
// permission bits are kept. A file that its user may not write is refused
// (70). A file with further hard links, or in a directory that takes no new
// file, is rewritten in place instead: its old contents wait in the state
// directory until the new ones are synced, are written back when the
// rewrite fails, and are put back by the next start when it was cut short.
class OutputFile
{
public:
    explicit OutputFile(const QString &path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void writeField(const QString &field);
    void close();

    // Replaces the file with these bytes, the same way.
    static void replace(const QString &path, const QByteArray &bytes);

private:
    void discard();

    QString m_target;
    QByteArray m_tempPath;
    int m_fd = -1;
    QByteArray m_contents;
    bool m_inPlace = false;
    bool m_open = false;
};

// At the start of a run that holds the file alone: removes the temporary
// files of saves that were cut short and puts back a file whose rewrite in
// place was cut short. Raises nothing.
void removeLeftoversOfSaves(const QString &path);

} // namespace rt
