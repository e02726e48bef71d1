// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sequential_file.h"

#include "codepage.h"
#include "runtime_error.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

// Reads and writes text fields in code page 1252. On reading, peek() refills the buffer through
// fill() when it runs dry, get() steps past the byte shown, and readField() builds on both. On
// writing, fields gather in memory and reach the disk only in close(), through a temporary file
// that then takes the target's name. Errors of system calls are made from errno, so errno has to
// survive the cleanup before them.
constexpr qsizetype ChunkSize = 64 * 1024;
// Callers store fields in a few dozen characters; a runaway line in a
// damaged file must not fill the memory.
constexpr qsizetype MaxFieldBytes = 64 * 1024;
constexpr char CtrlZ = 0x1a;
constexpr int MaxLinkDepth = 40;

[[noreturn]] void raiseErrno()
{
    raiseError(errorFromErrno(errno));
}

bool isLineEnd(int c)
{
    return c == '\r' || c == '\n';
}

// Follows a chain of symbolic links to the file that is to be rewritten.
QString linkTarget(const QString &path)
{
    QString current = path;
    // A path that is no link comes back as it is, even when nothing exists there, so a link to a
    // missing file yields the name to create. The path itself takes the first of the 40 tests: a
    // chain of 39 links resolves, one of 40 raises ELOOP, as a loop does.
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    errno = ELOOP;
    raiseErrno();
}

void writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseErrno();
        }
        p += n;
        left -= n;
    }
}

void syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        raiseErrno();
    const int rc = ::fsync(fd);
    const int syncErrno = errno;
    ::close(fd);
    // Some file systems cannot sync a directory at all; that is no failure.
    if (rc != 0 && syncErrno != EINVAL && syncErrno != ENOTSUP) {
        errno = syncErrno;
        raiseErrno();
    }
}

} // namespace

InputFile::InputFile(const QString &path)
{
    // Non-blocking, so a FIFO in the file's place cannot hang the open.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        raiseErrno();
    struct stat st = {};
    if (::fstat(m_fd, &st) != 0) {
        const int e = errno;
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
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
    // The buffer grows first to give read() room, then shrinks to what came. After an error it
    // returns to its old size, so that the unfilled room is not taken for file contents.
    m_buffer.resize(old + ChunkSize);
    ssize_t n;
    do {
        n = ::read(m_fd, m_buffer.data() + old, ChunkSize);
    } while (n < 0 && errno == EINTR);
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
    // Through unsigned char, so that the byte 0xFF comes out as 255 and not as -1, the mark for
    // the end.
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
    for (int c = peek(); c == ' ' || c == '\t' || isLineEnd(c); c = peek())
        get();
    // Ctrl+Z ends the file only where a field would begin; inside a field it is data. With m_eof
    // set, fill() brings in nothing of what follows.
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

QByteArray InputFile::readRestOfLine()
{
    QByteArray line;
    int c;
    while ((c = peek()) >= 0 && !isLineEnd(c)) {
        get();
        // Bytes past the limit are dropped but still consumed, so that the next read starts at the
        // next line.
        if (line.size() < MaxFieldBytes)
            line += char(c);
    }
    if (get() == '\r' && peek() == '\n')
        get();
    return line;
}

QString InputFile::readField()
{
    if (m_fd < 0)
        raiseError(err::PathFileAccessError);
    skipBlanks();
    if (peek() < 0)
        raiseError(err::InputPastEndOfFile);

    QByteArray field;
    if (peek() == '"') {
        get();
        field = readRestOfLine();
        // The last quote on the line closes the field, so quotes inside it need no doubling: "a
        // "b" c" gives a "b" c. What follows that quote is dropped; without one, the whole rest of
        // the line counts.
        const qsizetype closing = field.lastIndexOf('"');
        if (closing >= 0)
            field.truncate(closing);
    } else {
        int c;
        while ((c = peek()) >= 0 && c != ',' && !isLineEnd(c)) {
            get();
            if (field.size() < MaxFieldBytes)
                field += char(c);
        }
        if (get() == '\r' && peek() == '\n')
            get();
        while (field.endsWith(' ') || field.endsWith('\t'))
            field.chop(1);
    }
    return decodeCp1252(field);
}

OutputFile::OutputFile(const QString &path)
    : m_target(linkTarget(path))
{
    const QFileInfo target(m_target);
    const QString dir = target.absolutePath();
    // In the target's own directory, because rename() cannot cross file systems. mkostemp() puts
    // the name it chose into m_tempPath.
    m_tempPath = QFile::encodeName(dir + QLatin1String("/.") + target.fileName() + QLatin1String(".XXXXXX"));
    m_fd = ::mkostemp(m_tempPath.data(), O_CLOEXEC);
    if (m_fd < 0)
        raiseErrno();

    struct stat st = {};
    mode_t mode;
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
        // Only root may hand the file back to its owner; for anyone else the
        // file is theirs anyway.
        if (::geteuid() == 0) {
            const bool handedBack = ::fchown(m_fd, st.st_uid, st.st_gid) == 0;
            Q_UNUSED(handedBack);
        }
    } else {
        // The mask can be read only by setting it, so the second call puts it back. A mask of 022
        // gives mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0) {
        const int e = errno;
        discard();
        errno = e;
        raiseErrno();
    }
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::writeField(const QString &field)
{
    if (m_fd < 0)
        raiseError(err::PathFileAccessError);
    m_contents += '"';
    m_contents += encodeCp1252(field);
    m_contents += "\"\r\n";
}

void OutputFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(m_tempPath.constData());
        m_tempPath.clear();
    }
}

void OutputFile::close()
{
    if (m_fd < 0)
        raiseError(err::PathFileAccessError);
    try {
        writeAll(m_fd, m_contents);
        // The data must be on disk before the rename, or a power cut could leave the target's name
        // on an incomplete file.
        if (::fdatasync(m_fd) != 0)
            raiseErrno();
        const int fd = m_fd;
        // Cleared first, so that discard() does not close the same descriptor again when this
        // close() fails.
        m_fd = -1;
        if (::close(fd) != 0)
            raiseErrno();
        if (::rename(m_tempPath.constData(), QFile::encodeName(m_target).constData()) != 0)
            raiseErrno();
        m_tempPath.clear();
    } catch (const RuntimeError &) {
        discard();
        throw;
    }
    syncDirectory(QFileInfo(m_target).absolutePath());
}

} // namespace rt
