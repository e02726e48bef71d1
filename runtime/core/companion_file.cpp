// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "companion_file.h"

#include "own_files.h"
#include "runtime_error.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace rt {

namespace {
constexpr int MaxLinkDepth = 40;
}

namespace {

// The kernel's rule for links in shared sticky directories
// (fs.protected_symlinks), kept whether the machine has it switched on or
// not, and for every directory that others may write: only a link of the
// user's own or of the directory's owner is followed, so that nobody can
// plant one that turns a save against another file of the user's.
bool mayFollow(const QString &link, bool *inSharedDirectory)
{
    struct stat linkStatus = {};
    struct stat dirStatus = {};
    if (::lstat(encoded(link).constData(), &linkStatus) != 0
        || ::stat(encoded(QFileInfo(link).absolutePath()).constData(), &dirStatus) != 0)
        return true;
    const bool shared = writableByOthers(dirStatus);
    *inSharedDirectory = *inSharedDirectory || shared;
    return !shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == dirStatus.st_uid;
}

QString followLinks(const QString &path, bool *throughSharedDirectory)
{
    QString current = path;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        if (!mayFollow(current, throughSharedDirectory))
            raiseError(errorFromErrno(EACCES));
        current = info.symLinkTarget();
    }
    raiseError(errorFromErrno(ELOOP));
}

} // namespace

QString followLinks(const QString &path)
{
    bool shared = false;
    return followLinks(path, &shared);
}

QString followLinksToWrite(const QString &path)
{
    bool shared = false;
    const QString target = followLinks(path, &shared);
    // Whoever may write the folder may have made the link before the file
    // it names: a file is never made through a link there.
    struct stat st = {};
    if (shared && ::lstat(encoded(target).constData(), &st) != 0)
        raiseError(errorFromErrno(EACCES));
    return target;
}

QString realFilePath(const QString &path)
{
    QString target = path;
    try {
        target = followLinks(path);
    } catch (const RuntimeError &) {
        // A chain of links without an end names no file; reading and
        // writing report that, the name stays as it is given.
    }
    const QFileInfo info(target);
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? info.absolutePath() : dir) + QLatin1Char('/') + info.fileName();
}

bool directoryTakesNewFiles(const QString &dir)
{
    return ::access(encoded(dir).constData(), W_OK | X_OK) == 0;
}

QString programName()
{
    // Before the program names itself, or without an application, the name
    // it was started under.
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QString::fromLocal8Bit(program_invocation_short_name) : name;
}

bool directoryKeepsOwnFiles(const QString &dir)
{
    struct stat st = {};
    if (::stat(encoded(dir).constData(), &st) != 0)
        return false;
    // Any other owner may open the directory to anyone at any time.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return false;
    return !writableByOthers(st) || (st.st_mode & S_ISVTX);
}

QString stateDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1String("/.local/state");
    return base + QLatin1Char('/') + programName();
}

QString fileKey(const QString &realPath)
{
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(realPath), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

QString besideFile(const QString &realPath, const QString &suffix)
{
    const QFileInfo info(realPath);
    return info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.') + suffix;
}

QString stateFile(const QString &realPath, const QString &suffix)
{
    return stateDirectory() + QLatin1Char('/') + QFileInfo(realPath).fileName() + QLatin1Char('-') + fileKey(realPath)
           + QLatin1Char('.') + suffix;
}

namespace {

// The characters a run's host keeps in a file's name: nothing that a name
// or a shell would read as more than a letter.
bool plainHostCharacter(QChar c)
{
    return (c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('-') || c == QLatin1Char('_')
           || c == QLatin1Char('.');
}

bool plainNumber(QStringView part)
{
    return !part.isEmpty() && part.size() <= 20
           && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
}

} // namespace

QString runHost()
{
    QString host = QSysInfo::machineHostName();
    for (QChar &c : host) {
        if (!plainHostCharacter(c))
            c = QLatin1Char('_');
    }
    return host.isEmpty() ? QStringLiteral("_") : host;
}

QString runName()
{
    // A child that a fork made is a run of its own.
    static pid_t named = 0;
    static QString name;
    if (named != ::getpid()) {
        named = ::getpid();
        name = runHost() + QLatin1Char('.') + QString::number(named) + QLatin1Char('.')
               + QString::number(QDateTime::currentSecsSinceEpoch());
    }
    return name;
}

bool isRunName(QStringView name, QString *host)
{
    // The host may hold dots itself: the run is told by its last two parts.
    const qsizetype second = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype first = second > 0 ? name.lastIndexOf(QLatin1Char('.'), second - 1) : -1;
    if (first <= 0)
        return false;
    const QStringView hostPart = name.left(first);
    if (!std::all_of(hostPart.begin(), hostPart.end(), plainHostCharacter)
        || !plainNumber(name.mid(first + 1, second - first - 1)) || !plainNumber(name.mid(second + 1)))
        return false;
    if (host)
        *host = hostPart.toString();
    return true;
}

namespace {

// The file systems whose files other machines (or, for FUSE, other mounts)
// reach too, where a lock taken here need not be seen there.
bool localType(const struct statfs &fs)
{
    static const unsigned long Shared[] = {
        0x65735546, // FUSE (sshfs and every other FUSE share)
        0x6969, // NFS
        0x517b, // SMB
        0xff534d42, // CIFS
        0xfe534d42, // SMB2
        0x73757245, // Coda
        0x5346414f, // AFS
        0x6b414653, // kAFS
        0x00c36400, // Ceph
        0x01021997, // 9P
        0x7461636f, // OCFS2
        0x01161970, // GFS2
        0x47504653, // GPFS
        0x564c, // NCP
        0x0bd00bd0, // Lustre
    };
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xffffffffUL;
    return std::none_of(std::begin(Shared), std::end(Shared), [type](unsigned long t) { return t == type; });
}

} // namespace

bool onLocalFileSystem(const QString &dir)
{
    struct statfs fs = {};
    return ::statfs(encoded(dir).constData(), &fs) == 0 && localType(fs);
}

bool onLocalFileSystem(int fd)
{
    struct statfs fs = {};
    return ::fstatfs(fd, &fs) == 0 && localType(fs);
}

bool prepareCompanionPlace(const QString &place)
{
    return !place.startsWith(stateDirectory()) || makePrivateDirectory(stateDirectory());
}

QStringList companionPlaces(const QString &realPath, const QString &suffix, Places which)
{
    QStringList places;
    if (which == Places::ToFind || directoryTakesNewFiles(QFileInfo(realPath).absolutePath()))
        places << besideFile(realPath, suffix);
    places << stateFile(realPath, suffix);
    return places;
}

} // namespace rt
