// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "file_replacement.h"

#include "companion_file.h"
#include "cut_rewrite.h"
#include "logging.h"
#include "own_files.h"
#include "runtime_error.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace rt {

namespace {

constexpr int TemporarySuffixLength = 6;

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
    if (::futimens(fd, times) != 0)
        qCWarning(lcSave) << "the time of last change could not be kept:" << ::strerror(errno);
}

// The two halves of a rewrite in place that wait until it is done.
struct RewriteRecord
{
    QString oldContents;
    QString newContents;
};

// Where they may wait, in the order they are tried: the state directory,
// out of the way of the file's other users, then beside the file, for a
// state directory that takes no file.
QList<RewriteRecord> rewriteRecords(const QString &target)
{
    const QString real = realFilePath(target);
    const QString oldSuffix = QStringLiteral("alt");
    const QString newSuffix = QStringLiteral("neu");
    return {{stateFile(real, oldSuffix), stateFile(real, newSuffix)},
            {besideFile(real, oldSuffix), besideFile(real, newSuffix)}};
}

// The new contents go first and the old ones after them, so that an old
// copy always has its new one beside it. The record written, or none. The
// directory's sync after the new copy's rename is one that the power-cut
// check shows needless: the old copy's rename into the same directory comes
// next and is synced, a directory's entries are kept in order, and a new
// copy without its old one is removed unread.
std::optional<RewriteRecord> keepBothContents(const QString &target, const QByteArray &old, const QByteArray &bytes,
                                              const struct timespec &modified)
{
    for (const RewriteRecord &record : rewriteRecords(target)) {
        if (!prepareCompanionPlace(record.oldContents))
            continue;
        try {
            writeOwnFileContents(record.newContents, bytes);
            writeOwnFileContents(record.oldContents, old, &modified);
            return record;
        } catch (const RuntimeError &error) {
            qCWarning(lcSave) << "the old contents could not be kept in" << record.oldContents << "error"
                              << error.number();
            removeOwnFile(record.newContents);
        }
    }
    qCWarning(lcSave) << "no backup of the old contents of" << target << ": no place takes one";
    return std::nullopt;
}

// Removes both copies once the file holds whole contents again, the old
// copy first: an old copy that outlived a power cut without its new one
// could not be judged.
void removeRecord(const RewriteRecord &record)
{
    removeOwnFile(record.oldContents);
    removeOwnFile(record.newContents);
}

// Rewrites the file where it is, for a file that cannot be replaced. False
// when neither place took the copies.
bool rewriteInPlace(const QString &target, const QByteArray &bytes)
{
    const int fd = openOrRaise(target, O_RDWR);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    const QByteArray old = readAll(fd);
    struct stat before = {};
    if (::fstat(fd, &before) != 0)
        raiseErrno();
    const std::optional<RewriteRecord> record = keepBothContents(target, old, bytes, before.st_mtim);
    qCDebug(lcSave) << "rewriting in place" << target
                    << (record ? QStringLiteral("with its old contents in ") + record->oldContents
                               : QStringLiteral("without backup"));
    try {
        overwrite(fd, bytes);
    } catch (const RuntimeError &) {
        try {
            overwrite(fd, old);
            keepTime(fd, before.st_mtim);
            if (record)
                removeRecord(*record);
        } catch (const RuntimeError &error) {
            qCWarning(lcSave) << "the old contents could not be put back into" << target << "error" << error.number()
                              << (record ? QStringLiteral("; they stay in ") + record->oldContents
                                         : QStringLiteral("; there is no backup"));
        }
        throw;
    }
    if (record)
        removeRecord(*record);
    return record.has_value();
}

// Settles a rewrite in place that a run left unfinished: the new contents
// whole mean it was done; what a cut rewrite leaves gets the old contents
// back; anything else was written by something else since, and both copies
// stay for the user.
CutRewrite settleCutRewrite(const QString &target, const RewriteRecord &record)
{
    if (!isOwnFileAt(record.oldContents)) {
        removeOwnFile(record.newContents);
        return {};
    }
    try {
        const QByteArray old = readOwnFile(record.oldContents);
        const QByteArray written = readOwnFile(record.newContents);
        const int fd = openOrRaise(target, O_RDWR);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        const QByteArray now = readAll(fd);
        CutRewrite::Found found = CutRewrite::Found::Finished;
        if (now != written) {
            if (!leftByCutRewrite(now, old, written)) {
                qCInfo(lcSave) << "file changed after a cut rewrite; old contents kept in" << record.oldContents;
                return {CutRewrite::Found::Changed, record.oldContents};
            }
            overwrite(fd, old);
            struct stat backup = {};
            if (statName(record.oldContents, &backup))
                keepTime(fd, backup.st_mtim);
            qCInfo(lcSave) << "cut rewrite undone" << target;
            found = CutRewrite::Found::Undone;
        }
        removeRecord(record);
        return {found, QString()};
    } catch (const RuntimeError &error) {
        // Both stay for the next start.
        qCWarning(lcSave) << "a cut rewrite of" << target << "could not be settled, error" << error.number()
                          << "; its old contents stay in" << record.oldContents;
        return {CutRewrite::Found::Unsettled, record.oldContents};
    }
}

// A temporary file of the program's own beside the file it is to replace:
// gone again unless it was renamed over that file.
class Temporary
{
public:
    // Held: the file is locked from its making on (an OFD write lock on all
    // of it), so that it is held by its run before and after it takes its
    // name, and replaceTarget() keeps it open.
    enum class Lock { None, Held };
    explicit Temporary(const QString &target, Lock lock = Lock::None)
        : m_target(target)
        , m_held(lock == Lock::Held)
    {
        const QFileInfo info(target);
        m_fd = createOwnTemporary(info.absolutePath(), temporaryPrefix(info.fileName()), &m_path);
        if (m_fd >= 0 && m_held && !lockWhole(m_fd)) {
            const int e = errno;
            ::close(m_fd);
            m_fd = -1;
            removeOwnFile(m_path);
            m_path.clear();
            errno = e;
        }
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
        // fsync, not fdatasync: the owner, group and mode that the file got
        // must be durable with its bytes before the rename makes it the
        // file, or a power cut could bring back the file under the new name
        // with a temporary's owner and mode 0600.
        if (::fsync(m_fd) != 0)
            raiseErrno();
        if (m_held) {
            const int reader = holdForReading(m_fd, m_path);
            if (reader < 0)
                raiseErrno();
            m_fd = reader;
        } else {
            const int fd = m_fd;
            m_fd = -1;
            if (::close(fd) != 0)
                raiseErrno();
        }
        if (::rename(encoded(m_path).constData(), encoded(m_target).constData()) != 0)
            raiseErrno();
        m_renamed = true;
        syncDirectory(QFileInfo(m_target).absolutePath());
    }

    // The held file's descriptor, now the caller's to close.
    int release() { return std::exchange(m_fd, -1); }

private:
    QString m_target;
    QString m_path;
    int m_fd = -1;
    bool m_held = false;
    bool m_renamed = false;
};

} // namespace

QString temporaryPrefix(const QString &fileName)
{
    return (fileName.startsWith(QLatin1Char('.')) ? fileName : QLatin1Char('.') + fileName) + QLatin1Char('.')
           + programName() + QLatin1Char('-');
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

bool replaceFileContents(const QString &target, const QByteArray &bytes)
{
    const QByteArray name = encoded(target);
    struct stat st = {};
    const bool exists = ::stat(name.constData(), &st) == 0;
    // A second name for the file (a hard link) must see the new contents.
    if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1)
        return rewriteInPlace(target, bytes);

    Temporary temporary(target);
    const int fd = temporary.fd();
    if (fd < 0) {
        // A directory that takes no new file still lets a writable file be
        // rewritten where it is.
        if (exists && (errno == EACCES || errno == EPERM || errno == EROFS))
            return rewriteInPlace(target, bytes);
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
        if (!handedBack || ::fstat(fd, &made) != 0 || made.st_uid != st.st_uid || made.st_gid != st.st_gid)
            return rewriteInPlace(target, bytes);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        raiseErrno();
    temporary.replaceTarget(bytes);
    qCDebug(lcSave) << "replaced" << target;
    return true;
}

namespace {

// Whatever else has the name stays: the program's own file is never written
// over another's.
void refuseOthersFile(const QString &path)
{
    struct stat st = {};
    if (statName(path, &st) && !isOwnFile(st)) {
        errno = EEXIST;
        raiseErrno();
    }
}

} // namespace

void writeOwnFileContents(const QString &path, const QByteArray &bytes, const struct timespec *modified)
{
    refuseOthersFile(path);
    Temporary temporary(path);
    if (temporary.fd() < 0)
        raiseErrno();
    temporary.replaceTarget(bytes, modified);
}

int writeHeldOwnFile(const QString &path, const QByteArray &bytes)
{
    refuseOthersFile(path);
    Temporary temporary(path, Temporary::Lock::Held);
    if (temporary.fd() < 0)
        raiseErrno();
    temporary.replaceTarget(bytes);
    return temporary.release();
}

int holdForReading(int fd, const QString &path)
{
    // The write lock becomes a read lock on the same open file first, which
    // the new descriptor's read lock can join: the file is held throughout.
    const int reader = openOwnFile(path, O_RDONLY);
    if (reader < 0)
        return -1;
    if (!lockWhole(fd, true) || !lockWhole(reader, true)) {
        const int e = errno;
        ::close(reader);
        errno = e;
        return -1;
    }
    ::close(fd);
    return reader;
}

bool lockWhole(int fd, bool shared)
{
    struct flock lock = {};
    lock.l_type = shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

CutRewrite removeLeftoversOfSaves(const QString &path, const QStringList &others)
{
    const QString target = realFilePath(path);
    CutRewrite settled;
    QStringList names{target};
    for (const RewriteRecord &record : rewriteRecords(target)) {
        const CutRewrite found = settleCutRewrite(target, record);
        if (found.found != CutRewrite::Found::Nothing)
            settled = found;
        names << record.oldContents << record.newContents;
    }
    // Each directory is read once, however many of the names live there.
    // Compared by hand: a wildcard filter is compiled to a regular
    // expression, and that costs every start almost half a megabyte.
    QMap<QString, QStringList> prefixes;
    for (const QString &name : names + others) {
        const QFileInfo info(name);
        prefixes[info.absolutePath()] << temporaryPrefix(info.fileName());
    }
    for (auto dir = prefixes.cbegin(); dir != prefixes.cend(); ++dir) {
        const QStringList entries = QDir(dir.key()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : entries) {
            for (const QString &prefix : dir.value()) {
                if (name.size() == prefix.size() + TemporarySuffixLength && name.startsWith(prefix)
                    && removeOwnFile(dir.key() + QLatin1Char('/') + name))
                    qCInfo(lcSave) << "removed the leftover" << name;
            }
        }
    }
    return settled;
}

} // namespace rt
