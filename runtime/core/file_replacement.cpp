// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_replacement.h"

#include "companion_file.h"
#include "own_files.h"
#include "runtime_error.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

Q_LOGGING_CATEGORY(lcSave, "termika.save", QtWarningMsg)

namespace {

constexpr int TemporarySuffixLength = 6;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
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
    const int fd = ::open(encoded(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        raiseErrno();
    return fd;
}

// Reads one of the program's own files; a name that is not the user's own
// file raises.
QByteArray readOwnFile(const QString &path)
{
    const int fd = openOwnFile(path, O_RDONLY);
    if (fd < 0)
        raiseErrno();
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    return readAll(fd);
}

void overwrite(int fd, const QByteArray &bytes)
{
    if (::lseek(fd, 0, SEEK_SET) < 0)
        raiseErrno();
    writeAll(fd, bytes);
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fdatasync(fd) != 0)
        raiseErrno();
}

// Gives the file that time of last change. A file that gets its old
// contents back gets its old time too, so that it does not pass for one
// that was changed since.
void keepTime(int fd, const struct timespec &modified)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    const bool kept = ::futimens(fd, times) == 0;
    Q_UNUSED(kept);
}

// The two halves of a rewrite in place that wait in the state directory.
struct RewriteRecord
{
    QString oldContents;
    QString newContents;
};

RewriteRecord rewriteRecord(const QString &target)
{
    const QString real = realFilePath(target);
    return {stateFile(real, QStringLiteral("alt")), stateFile(real, QStringLiteral("neu"))};
}

// The states a rewrite of old into new can leave when it is cut short: the
// new contents written over the old up to some byte, or, once truncated, the
// new contents whole.
bool leftByCutRewrite(const QByteArray &now, const QByteArray &old, const QByteArray &written)
{
    if (now == written)
        return true;
    for (qsizetype k = 0; k <= written.size(); ++k) {
        if (now.size() == std::max(k, old.size()) && now.startsWith(written.left(k)) && now.mid(k) == old.mid(k))
            return true;
    }
    return false;
}

// Rewrites the file where it is, for a file that cannot be replaced. The new
// contents go to the state directory first and the old ones after them, so
// that an old copy there always has its new one beside it; both are removed
// once the new contents are synced into the file, the old copy first.
void rewriteInPlace(const QString &target, const QByteArray &bytes)
{
    const int fd = openOrRaise(target, O_RDWR);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    const QByteArray old = readAll(fd);
    struct stat before = {};
    if (::fstat(fd, &before) != 0)
        raiseErrno();
    const RewriteRecord record = rewriteRecord(target);
    bool backedUp = false;
    if (makePrivateDirectory(stateDirectory())) {
        try {
            writeOwnFileContents(record.newContents, bytes);
            writeOwnFileContents(record.oldContents, old, &before.st_mtim);
            backedUp = true;
        } catch (const RuntimeError &) {
            removeOwnFile(record.newContents);
        }
    }
    qCDebug(lcSave) << "rewriting in place" << target << (backedUp ? "with its old contents kept" : "without backup");
    try {
        overwrite(fd, bytes);
    } catch (const RuntimeError &) {
        try {
            overwrite(fd, old);
            keepTime(fd, before.st_mtim);
            if (backedUp) {
                removeOwnFile(record.oldContents);
                removeOwnFile(record.newContents);
            }
        } catch (const RuntimeError &) {
        }
        throw;
    }
    if (backedUp) {
        // Durable before the new copy goes: an old copy that outlived a
        // power cut without its new one could not be judged.
        removeOwnFile(record.oldContents);
        removeOwnFile(record.newContents);
    }
}

// Settles a rewrite in place that a run left unfinished: the new contents
// whole mean it was done; what a cut rewrite leaves gets the old contents
// back; anything else was written by another program since, and both copies
// stay for the user.
void settleCutRewrite(const QString &target)
{
    const RewriteRecord record = rewriteRecord(target);
    if (!isOwnFileAt(record.oldContents)) {
        removeOwnFile(record.newContents);
        return;
    }
    try {
        const QByteArray old = readOwnFile(record.oldContents);
        const QByteArray written = readOwnFile(record.newContents);
        const int fd = openOrRaise(target, O_RDWR);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        const QByteArray now = readAll(fd);
        if (now != written) {
            if (!leftByCutRewrite(now, old, written)) {
                qCInfo(lcSave) << "file changed after a cut rewrite; old contents kept in" << record.oldContents;
                return;
            }
            overwrite(fd, old);
            struct stat backup = {};
            if (statName(record.oldContents, &backup))
                keepTime(fd, backup.st_mtim);
            qCInfo(lcSave) << "cut rewrite undone" << target;
        }
        removeOwnFile(record.oldContents);
        removeOwnFile(record.newContents);
    } catch (const RuntimeError &) {
        // Both stay for the next start.
    }
}

// A temporary file of the program's own beside the file it is to replace:
// gone again unless it was renamed over that file.
class Temporary
{
public:
    explicit Temporary(const QString &target)
        : m_target(target)
    {
        const QFileInfo info(target);
        m_fd = createOwnTemporary(info.absolutePath(), temporaryPrefix(info.fileName()), &m_path);
    }
    ~Temporary()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed && !m_path.isEmpty())
            removeOwnFile(m_path);
    }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    // -1 with errno set when none could be made.
    int fd() const { return m_fd; }

    // Writes and syncs the bytes, then renames the file over the target.
    // The directory is synced after the rename; one that cannot be synced
    // does not make the replacement a failure, the new file being in place.
    void replaceTarget(const QByteArray &bytes, const struct timespec *modified = nullptr)
    {
        writeAll(m_fd, bytes);
        if (modified)
            keepTime(m_fd, *modified);
        if (::fdatasync(m_fd) != 0)
            raiseErrno();
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            raiseErrno();
        if (::rename(encoded(m_path).constData(), encoded(m_target).constData()) != 0)
            raiseErrno();
        m_renamed = true;
        syncDirectory(QFileInfo(m_target).absolutePath());
    }

private:
    QString m_target;
    QString m_path;
    int m_fd = -1;
    bool m_renamed = false;
};

} // namespace

QString temporaryPrefix(const QString &fileName)
{
    return (fileName.startsWith(QLatin1Char('.')) ? fileName : QLatin1Char('.') + fileName)
           + QLatin1String(".termika-");
}

QString writableTarget(const QString &path)
{
    const QString target = followLinksToWrite(path);
    const QByteArray name = encoded(target);
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0)
        return target;
    // A file without a write bit is write-protected for everyone, root
    // included; one that its user may not write is left as it is, though the
    // directory would let a new one take its place.
    if ((st.st_mode & 0222) == 0) {
        errno = EACCES;
        raiseErrno();
    }
    if (::access(name.constData(), W_OK) != 0)
        raiseErrno();
    return target;
}

void replaceFileContents(const QString &path, const QByteArray &bytes)
{
    const QString target = writableTarget(path);
    const QByteArray name = encoded(target);
    struct stat st = {};
    const bool exists = ::stat(name.constData(), &st) == 0;
    // A second name for the file (a hard link) must see the new contents.
    if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        rewriteInPlace(target, bytes);
        return;
    }

    Temporary temporary(target);
    const int fd = temporary.fd();
    if (fd < 0) {
        // A directory that takes no new file still lets a writable file be
        // rewritten where it is.
        if (exists && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            rewriteInPlace(target, bytes);
            return;
        }
        raiseErrno();
    }
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
        // The new file must be the old one's for everybody: the same owner
        // (only root can hand it back) and the same group, which lets the
        // others of a group share write it (any member may give it back).
        const bool handedBack = ::fchown(fd, ::geteuid() == 0 ? st.st_uid : uid_t(-1), st.st_gid) == 0;
        struct stat made = {};
        // A new file that could not get the old one's owner and group would
        // take the file from the others who may write it now: it is
        // rewritten where it is instead.
        if (!handedBack || ::fstat(fd, &made) != 0 || made.st_uid != st.st_uid || made.st_gid != st.st_gid) {
            rewriteInPlace(target, bytes);
            return;
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        raiseErrno();
    temporary.replaceTarget(bytes);
    qCDebug(lcSave) << "replaced" << target;
}

void writeOwnFileContents(const QString &path, const QByteArray &bytes, const struct timespec *modified)
{
    struct stat st = {};
    if (statName(path, &st) && !isOwnFile(st)) {
        errno = EEXIST;
        raiseErrno();
    }
    Temporary temporary(path);
    if (temporary.fd() < 0)
        raiseErrno();
    temporary.replaceTarget(bytes, modified);
}

void removeLeftoversOfSaves(const QString &path, const QStringList &others)
{
    const QString target = realFilePath(path);
    settleCutRewrite(target);
    const RewriteRecord record = rewriteRecord(target);
    // Each directory is read once, however many of the names live there.
    // Compared by hand: a wildcard filter is compiled to a regular
    // expression, and that costs every start almost half a megabyte.
    QMap<QString, QStringList> prefixes;
    for (const QString &name : QStringList{target, record.oldContents, record.newContents} + others) {
        const QFileInfo info(name);
        prefixes[info.absolutePath()] << temporaryPrefix(info.fileName());
    }
    for (auto dir = prefixes.cbegin(); dir != prefixes.cend(); ++dir) {
        const QStringList names = QDir(dir.key()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            for (const QString &prefix : dir.value()) {
                if (name.size() == prefix.size() + TemporarySuffixLength && name.startsWith(prefix)
                    && removeOwnFile(dir.key() + QLatin1Char('/') + name))
                    qCInfo(lcSave) << "removed the leftover" << name;
            }
        }
    }
}

QString keptOldContents(const QString &path)
{
    const QString old = rewriteRecord(path).oldContents;
    return isOwnFileAt(old) ? old : QString();
}

} // namespace rt
