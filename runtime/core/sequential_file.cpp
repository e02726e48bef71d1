// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sequential_file.h"

#include "codepage.h"
#include "companion_file.h"
#include "runtime_error.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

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

[[noreturn]] void raiseErrno()
{
    raiseError(errorFromErrno(errno));
}

bool isLineEnd(int c)
{
    return c == '\r' || c == '\n';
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
        return;
    ::fsync(fd);
    ::close(fd);
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseErrno();
        }
        if (n == 0)
            return bytes;
        bytes.append(chunk, n);
    }
}

int openOrRaise(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        raiseErrno();
    return fd;
}

QByteArray readWholeFile(const QString &path)
{
    const int fd = openOrRaise(path, O_RDONLY);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    return readAll(fd);
}

// Where a rewrite in place keeps the file's old contents meanwhile.
QString rewriteBackup(const QString &target)
{
    return stateFile(realFilePath(target), QStringLiteral("alt"));
}

void overwrite(int fd, const QByteArray &bytes)
{
    if (::lseek(fd, 0, SEEK_SET) < 0)
        raiseErrno();
    writeAll(fd, bytes);
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fdatasync(fd) != 0)
        raiseErrno();
}

// Rewrites the file where it is, for a file that cannot be replaced. Its
// old contents wait in the state directory until the new ones are written
// and synced, and are put back when writing fails, so that the file holds
// the old contents or the new ones, whole; a run killed part-way leaves the
// copy behind for the next start to put back.
void rewriteInPlace(const QString &target, const QByteArray &bytes)
{
    const int fd = openOrRaise(target, O_RDWR);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    const QString backup = rewriteBackup(target);
    const QByteArray old = readAll(fd);
    makeStateDirectory();
    OutputFile::replace(backup, old);
    try {
        overwrite(fd, bytes);
    } catch (const RuntimeError &) {
        try {
            overwrite(fd, old);
            QFile::remove(backup);
        } catch (const RuntimeError &) {
        }
        throw;
    }
    QFile::remove(backup);
}

// Puts back the old contents that a rewrite in place left in the state
// directory when it was cut short.
void putBackAfterRewrite(const QString &target)
{
    const QString backup = rewriteBackup(target);
    if (!QFileInfo::exists(backup))
        return;
    try {
        const QByteArray old = readWholeFile(backup);
        const int fd = openOrRaise(target, O_RDWR);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        overwrite(fd, old);
        QFile::remove(backup);
    } catch (const RuntimeError &) {
        // The copy stays for the next start.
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
    : m_target(followLinks(path))
{
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st = {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    // A file that its user may not write is left as it is, though the
    // directory would let a new one take its place.
    if (exists && ::access(target.constData(), W_OK) != 0)
        raiseErrno();
    // A second name for the file (a hard link) must see the new contents.
    m_inPlace = exists && S_ISREG(st.st_mode) && st.st_nlink > 1;
    if (!m_inPlace) {
        const QFileInfo info(m_target);
        m_tempPath =
            QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));
        m_fd = ::mkostemp(m_tempPath.data(), O_CLOEXEC);
        if (m_fd < 0) {
            m_tempPath.clear();
            // A directory that takes no new file still lets a writable file
            // be rewritten where it is.
            if (!exists || (errno != EACCES && errno != EPERM))
                raiseErrno();
            m_inPlace = true;
        }
    }
    m_open = true;
    if (m_inPlace)
        return;

    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        // Only root may hand the file back to its owner; for anyone else the
        // file is theirs anyway.
        if (::geteuid() == 0) {
            const bool handedBack = ::fchown(m_fd, st.st_uid, st.st_gid) == 0;
            Q_UNUSED(handedBack);
        }
    } else {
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
    if (!m_open)
        raiseError(err::PathFileAccessError);
    m_contents += '"';
    m_contents += encodeCp1252(field);
    m_contents += "\"\r\n";
}

void OutputFile::discard()
{
    m_open = false;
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
    if (!m_open)
        raiseError(err::PathFileAccessError);
    if (m_inPlace) {
        m_open = false;
        rewriteInPlace(m_target, m_contents);
        return;
    }
    try {
        writeAll(m_fd, m_contents);
        if (::fdatasync(m_fd) != 0)
            raiseErrno();
        const int fd = m_fd;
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
    m_open = false;
    // The new file is in place; a directory that cannot be synced does not
    // make the save a failure.
    syncDirectory(QFileInfo(m_target).absolutePath());
}

void OutputFile::replace(const QString &path, const QByteArray &bytes)
{
    OutputFile file(path);
    file.m_contents = bytes;
    file.close();
}

void removeLeftoversOfSaves(const QString &path)
{
    const QString target = realFilePath(path);
    putBackAfterRewrite(target);
    const QFileInfo info(target);
    // A save's own file is the target's name between a dot and a dot with
    // six characters. Compared by hand: a wildcard filter is compiled to a
    // regular expression, and that costs every start almost half a megabyte.
    const QString prefix = QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    const QStringList names = QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.size() == prefix.size() + 6 && name.startsWith(prefix))
            QFile::remove(info.absolutePath() + QLatin1Char('/') + name);
    }
}

} // namespace rt
