// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sequential_file.h"

#include "codepage.h"
#include "companion_file.h"
#include "file_replacement.h"
#include "own_files.h"
#include "runtime_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

constexpr qsizetype ChunkSize = 64 * 1024;
// Callers store fields in a few dozen characters; a runaway line in a
// damaged file must not fill the memory.
constexpr qsizetype MaxFieldBytes = 64 * 1024;
constexpr char CtrlZ = 0x1a;

bool isLineEnd(int c)
{
    return c == '\r' || c == '\n';
}

bool isBlank(int c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void readPastCaches(int fd)
{
    if (onLocalFileSystem(fd))
        return;
    // Where the file system has no direct reads, the cached ones stay.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_DIRECT);
}

ssize_t readSome(int fd, void *buffer, size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0)
            return n;
        const int e = errno;
        if (e == EINTR)
            continue;
        const int flags = ::fcntl(fd, F_GETFL);
        if (e != EINVAL || flags < 0 || !(flags & O_DIRECT) || ::fcntl(fd, F_SETFL, flags & ~O_DIRECT) != 0) {
            errno = e;
            return n;
        }
    }
}

InputFile::InputFile(const QString &path, FileOwner owner)
{
    // Non-blocking, so a FIFO in the file's place cannot hang the open.
    m_fd = owner == FileOwner::User ? openOwnFile(path, O_RDONLY | O_NONBLOCK)
                                    : ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        raiseErrno();
    struct stat st = {};
    if (::fstat(m_fd, &st) != 0) {
        const int e = errno;
        close();
        errno = e;
        raiseErrno();
    }
    if (!S_ISREG(st.st_mode)) {
        close();
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        raiseErrno();
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile()
{
    close();
}

void InputFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void InputFile::fill()
{
    if (m_eof || m_fd < 0)
        return;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ChunkSize);
    const ssize_t n = readSome(m_fd, m_buffer.data() + old, ChunkSize);
    if (n < 0) {
        m_buffer.resize(old);
        raiseErrno();
    }
    m_buffer.resize(old + n);
    if (n == 0)
        m_eof = true;
}

int InputFile::peek()
{
    if (m_pos >= m_buffer.size())
        fill();
    if (m_pos >= m_buffer.size())
        return -1;
    return static_cast<unsigned char>(m_buffer.at(m_pos));
}

int InputFile::get()
{
    const int c = peek();
    if (c >= 0)
        ++m_pos;
    return c;
}

void InputFile::skipBlanks()
{
    for (int c = peek(); isBlank(c) || isLineEnd(c); c = peek())
        get();
    if (peek() == CtrlZ) {
        m_buffer.clear();
        m_pos = 0;
        m_eof = true;
    }
}

bool InputFile::atEnd()
{
    if (m_fd < 0)
        raiseError(err::PathFileAccessError);
    skipBlanks();
    return peek() < 0;
}

QByteArray InputFile::readUpTo(Stop stop)
{
    QByteArray taken;
    int c;
    while ((c = peek()) >= 0 && !isLineEnd(c) && !(stop == Stop::AtComma && c == ',')) {
        get();
        if (taken.size() < MaxFieldBytes)
            taken += char(c);
    }
    // The comma or the line end goes with the field.
    if (get() == '\r' && peek() == '\n')
        get();
    return taken;
}

// A quoted field runs to the last quote of its line, so that quotes inside
// it read back as they were written.
QByteArray InputFile::readQuotedField()
{
    get();
    QByteArray field = readUpTo(Stop::AtLineEnd);
    const qsizetype closing = field.lastIndexOf('"');
    if (closing >= 0)
        field.truncate(closing);
    return field;
}

// A bare field, as another editor may leave one: up to a comma or the line
// end, without the blanks before either.
QByteArray InputFile::readBareField()
{
    QByteArray field = readUpTo(Stop::AtComma);
    while (!field.isEmpty() && isBlank(field.back()))
        field.chop(1);
    return field;
}

QString InputFile::readField()
{
    if (m_fd < 0)
        raiseError(err::PathFileAccessError);
    skipBlanks();
    if (peek() < 0)
        raiseError(err::InputPastEndOfFile);

    return decodeCp1252(peek() == '"' ? readQuotedField() : readBareField());
}

OutputFile::OutputFile(const QString &path, FileOwner owner)
    : m_path(path)
    , m_owner(owner)
{
    if (owner == FileOwner::User) {
        m_open = true;
        return;
    }
    m_path = writableTarget(path);
    m_open = true;
}

void OutputFile::writeField(const QString &field)
{
    if (!m_open)
        raiseError(err::PathFileAccessError);
    m_contents += '"';
    m_contents += encodeCp1252(field);
    m_contents += "\"\r\n";
}

bool OutputFile::close(int *held)
{
    if (!m_open)
        raiseError(err::PathFileAccessError);
    m_open = false;
    if (m_owner == FileOwner::User) {
        if (held)
            *held = writeHeldOwnFile(m_path, m_contents);
        else
            writeOwnFileContents(m_path, m_contents);
        return true;
    }
    return replaceFileContents(m_path, m_contents);
}

} // namespace rt
