// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data_file.h"

#include "codepage.h"
#include "companion_file.h"
#include "drive_path.h"
#include "record_table.h"
#include "runtime_error.h"
#include "sequential_file.h"

#include <QFile>
#include <QScopeGuard>

#include <sys/stat.h>

const char *const DataFileName = "a:begriffe.txt";

namespace {

QString g_fixedPath;

// What tells one state of the file from another without reading it.
struct FileState
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};

    bool operator==(const FileState &o) const
    {
        return exists == o.exists
               && (!exists
                   || (device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
                       && modified.tv_nsec == o.modified.tv_nsec));
    }
};

FileState g_rememberedState;

FileState stateNow()
{
    FileState state;
    struct stat st = {};
    if (::stat(QFile::encodeName(dataFilePath()).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        state.exists = true;
        state.device = st.st_dev;
        state.inode = st.st_ino;
        state.size = st.st_size;
        state.modified = st.st_mtim;
    }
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

void fixDataFilePath()
{
    g_fixedPath.clear();
    g_fixedPath = dataFilePath();
}

void rememberDataFileState()
{
    g_rememberedState = stateNow();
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

bool writeTable(const QString &path, const RecordTable &table, rt::FileOwner owner)
{
    rt::OutputFile file(path, owner);
    const rt::Integer last = table.anzahl;
    for (rt::Integer k = 1; k <= last; k += 1) {
        file.writeField(table.daten(k).begriff.text());
        file.writeField(table.daten(k).erklaerung.text());
    }
    return file.close();
}

} // namespace

void readOwnTable(const QString &path, RecordTable &table)
{
    readTable(path, table, rt::FileOwner::User);
}

void writeOwnTable(const QString &path, const RecordTable &table)
{
    writeTable(path, table, rt::FileOwner::User);
}

void readDataFile(RecordTable &table)
{
    // A link is followed only where the kernel's rule for shared
    // directories lets it, whether or not the machine keeps that rule.
    readTable(rt::followLinks(dataFilePath()), table, rt::FileOwner::Anyone);
}

bool writeDataFile(const RecordTable &table)
{
    // The program's own attempt, failed or not, is no other program's
    // change: a replacement may have given the file a new inode, and a
    // rewrite in place that failed may have left it with a new time of
    // change (where the old one could not be put back) or, where even the
    // old contents could not be, with part of the new ones.
    const auto remember = qScopeGuard([] { rememberDataFileState(); });
    return writeTable(dataFilePath(), table, rt::FileOwner::Anyone);
}
