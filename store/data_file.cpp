// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data_file.h"

#include "codepage.h"
#include "companion_file.h"
#include "drive_path.h"
#include "own_files.h"
#include "record_table.h"
#include "runtime_error.h"
#include "sequential_file.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const DataFileName = "a:begriffe.txt";

namespace {

QString g_fixedPath;
QString g_fixedRealPath;

// At most this much of the file is kept to compare: a glossary of fifty
// records is under 4 kB; of a larger file, the first bytes and its status.
constexpr qsizetype ComparedBytes = 64 * 1024;

// The file as the run last saw it. Its contents tell one state from
// another: another program may rewrite it in place at the same size and set
// its time back (cp -p, rsync -t --inplace, touch -r), and every record has
// a fixed width, so that a changed explanation changes neither.
struct FileState
{
    bool exists = false;
    QByteArray bytes;
    bool whole = true;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};

    bool operator==(const FileState &o) const
    {
        if (exists != o.exists)
            return false;
        if (!exists || (whole && o.whole))
            return bytes == o.bytes;
        return bytes == o.bytes && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileState g_rememberedState;

// The file that the name led to through its links when the state was
// remembered; empty when it was no link or led nowhere.
QString g_rememberedLinkEnd;

bool nameIsLink()
{
    struct stat st = {};
    return ::lstat(rt::encoded(dataFilePath()).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString linkEndNow()
{
    if (!nameIsLink())
        return QString();
    try {
        return rt::followLinks(dataFilePath());
    } catch (const rt::RuntimeError &) {
        return QString();
    }
}

// The file as the path shows it now; errno tells why there is none.
FileState stateNow()
{
    FileState state;
    // Non-blocking, so that a FIFO in the file's place cannot hang the run.
    const int fd = ::open(rt::encoded(dataFilePath()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return state;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return state;
    state.exists = true;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.modified = st.st_mtim;
    // Another machine's change is compared too, as far as the share lets
    // it be read.
    rt::readPastCaches(fd);
    // In small pieces: the start's memory is the file's size, not the cap.
    alignas(4096) char chunk[4096];
    while (state.bytes.size() <= ComparedBytes) {
        const ssize_t n = rt::readSome(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        state.bytes.append(chunk, n);
    }
    state.whole = state.bytes.size() <= ComparedBytes;
    state.bytes.truncate(std::min(state.bytes.size(), ComparedBytes));
    return state;
}

} // namespace

QString asTheFileHoldsIt(const QString &text)
{
    return rt::decodeCp1252(rt::encodeCp1252(text));
}

QString dataFilePath()
{
    if (!g_fixedPath.isEmpty())
        return g_fixedPath;
    return rt::resolveDrivePath(QString::fromLatin1(DataFileName));
}

bool dataFileIsForeignLink()
{
    try {
        rt::followLinks(dataFilePath());
    } catch (const rt::RuntimeError &error) {
        return error.number() == rt::err::PermissionDenied;
    }
    return false;
}

QString realDataFilePath()
{
    return g_fixedRealPath.isEmpty() ? rt::realFilePath(dataFilePath()) : g_fixedRealPath;
}

void fixDataFilePath()
{
    g_fixedPath.clear();
    g_fixedRealPath.clear();
    // By its full path: a save finds the folder by that path when it runs,
    // so that a folder removed and made again, or a disk mounted again at
    // the same place, is the one saved to, not the one the run began in.
    g_fixedPath = QFileInfo(dataFilePath()).absoluteFilePath();
    g_fixedRealPath = rt::realFilePath(g_fixedPath);
}

void rememberDataFileState()
{
    g_rememberedState = stateNow();
    g_rememberedLinkEnd = linkEndNow();
}

DataFileLink dataFileLinkNow(QString *target)
{
    if (!nameIsLink())
        return DataFileLink::AsLoaded;
    QString end;
    try {
        end = rt::followLinks(dataFilePath());
    } catch (const rt::RuntimeError &error) {
        // A chain without an end: the save names that cause.
        if (error.number() != rt::err::PermissionDenied)
            return DataFileLink::AsLoaded;
        *target = QFileInfo(dataFilePath()).symLinkTarget();
        return DataFileLink::Foreign;
    }
    *target = end;
    try {
        rt::followLinksToWrite(dataFilePath());
    } catch (const rt::RuntimeError &) {
        return DataFileLink::Dangling;
    }
    return end == g_rememberedLinkEnd ? DataFileLink::AsLoaded : DataFileLink::Elsewhere;
}

bool dataFileChangedElsewhere()
{
    // A file that is gone, or is no file any more, is not overwritten; the
    // save tells what stands in its way.
    const FileState now = stateNow();
    return now.exists && !(now == g_rememberedState);
}

namespace {

void readTable(const QString &path, RecordTable &table, rt::FileOwner owner)
{
    rt::InputFile file(path, owner);
    while (!file.atEnd()) {
        table.anzahl += 1;
        const QString begriff = file.readField();
        table.daten(table.anzahl).begriff = begriff;
        const QString erklaerung = file.readField();
        table.daten(table.anzahl).erklaerung = erklaerung;
    }
    file.close();
}

bool writeTable(const QString &path, const RecordTable &table, rt::FileOwner owner, QByteArray *written = nullptr,
                int *held = nullptr)
{
    rt::OutputFile file(path, owner);
    const rt::Integer last = table.anzahl;
    for (rt::Integer k = 1; k <= last; k += 1) {
        file.writeField(table.daten(k).begriff.text());
        file.writeField(table.daten(k).erklaerung.text());
    }
    const bool backedUp = file.close(held);
    if (written)
        *written = file.contents();
    return backedUp;
}

} // namespace

void readOwnTable(const QString &path, RecordTable &table)
{
    readTable(path, table, rt::FileOwner::User);
}

void writeOwnTable(const QString &path, const RecordTable &table, int *held)
{
    writeTable(path, table, rt::FileOwner::User, nullptr, held);
}

void readDataFile(RecordTable &table)
{
    // A link is followed only where the kernel's rule for shared
    // directories lets it, whether or not the machine keeps that rule.
    readTable(rt::followLinks(dataFilePath()), table, rt::FileOwner::Anyone);
}

bool writeDataFile(const RecordTable &table)
{
    // What the save wrote is the state that the next save compares with. A
    // save that failed left the old contents, or put them back: the state
    // stays the one loaded, and anything else is asked about.
    QByteArray written;
    const bool backedUp = writeTable(dataFilePath(), table, rt::FileOwner::Anyone, &written);
    // A write that nobody sees again at the path is no save: the folder's
    // disk was taken away or mounted anew while the save ran.
    errno = 0;
    const FileState now = stateNow();
    if ((!now.exists && errno != EACCES) || (now.exists && now.bytes != written))
        rt::raiseError(rt::err::DiskNotReady);
    g_rememberedState = FileState();
    g_rememberedState.exists = true;
    g_rememberedState.bytes = written;
    return backedUp;
}
