// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "companion_file.h"
#include "file_calls.h"
#include "own_files.h"
#include "record_table.h"
#include "recovery_copy.h"
#include "scratch_disk.h"
#include "work_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

const QString FileName = QStringLiteral("begriffe.txt");

// The prefix tells contents apart: the tests use Alt for what lay on the disk before and Neu for
// what is saved. The texts must stay the same as in fill(), since this gives the bytes expected
// from a table filled there.
QByteArray records(int count, const QString &prefix)
{
    QByteArray bytes;
    for (int k = 1; k <= count; ++k)
        bytes += recordBytes(QStringLiteral("%1 %2").arg(prefix).arg(k), QStringLiteral("Erklärung %1").arg(k));
    return bytes;
}

void fill(RecordTable &table, int count, const QString &prefix)
{
    for (int k = 1; k <= count; ++k)
        table.satz_anhaengen(QStringLiteral("%1 %2").arg(prefix).arg(k), QStringLiteral("Erklärung %1").arg(k));
}

// Follows links and gives the mode of the target, with the set-id and sticky bits, or -1 when
// there is nothing to look at.
int modeOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Hidden names must be listed, because the temporary files of a save begin with a dot. The result
// is sorted by name, so expected lists have to be in that order.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A small tmpfs of its own on a directory in the work directory, and the
// current directory while it lives.
std::unique_ptr<ScratchDisk> smallDisk(const WorkDir &work, const QByteArray &options, QString *why)
{
    // On failure the result is null and the reason is in why. Callers declare the WorkDir before
    // the disk, so the disk is destroyed first and the directory it lies in afterwards.
    auto disk = ScratchDisk::tmpfs(work.filePath(QStringLiteral("laufwerk")), options, why);
    if (disk && !disk->enter()) {
        *why = QStringLiteral("cannot enter the small disk");
        return nullptr;
    }
    return disk;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.flush());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened distinct from an empty one, which some rows
    // expect.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// nobody, who owns no file here unless a test gives it one.
constexpr uid_t Nobody = 65534;

// Saves the table in a child process that runs as nobody, with a state
// directory of its own; the error number of the save, or -1.
int saveAsNobody(const RecordTable &table, const QString &stateHome)
{
    // A process of its own is needed because giving up root cannot be undone. The child leaves
    // through _exit, which runs no destructors, so the directories that belong to the parent's
    // objects stay.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: once the user is switched, the process may no longer change its
        // groups. Supplementary groups go too, or nobody would keep root's access through them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(255);
        // Set in the child only, so the environment of the other tests does not change.
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome));
        ::_exit(save(table));
    }
    int status = 0;
    // A failed fork is caught before waitpid, and a child ended by a signal has no exit status to
    // read.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    // 255 is kept for a failed switch of user, so it cannot be mistaken for an error number of the
    // save.
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

// The same inode before and after a save means that the file was rewritten in place; a new file
// renamed over it would have another. 0 stands for no file.
ino_t inodeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Checks what a save does to the file system around the data: permission bits, links, inodes,
// stray files. The common pattern is to put down old contents, save a table of new ones and look
// at the result, which must be either entirely old, with an error number, or entirely new, with 0.
class TestDataFileSaving : public QObject
{
    Q_OBJECT

private slots:
    // The program's own files carry the name the program gives itself.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("termika")); }
    void permissionBitsKept_data();
    void permissionBitsKept();
    void newFileFollowsUmask();
    void symbolicLinkStaysLink_data();
    void symbolicLinkStaysLink();
    void noTemporaryFileLeft();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void directoryInPlaceOfFile();
    void readOnlyLocationKeepsOldFile();
    void asOrdinaryUser_data();
    void asOrdinaryUser();
    void hardLinkSeesNewContents();
    void leftoversOfCutSavesRemoved();
};

void TestDataFileSaving::permissionBitsKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("error");

    QTest::newRow("owner only 0600") << 0600 << 0;
    QTest::newRow("group readable 0640") << 0640 << 0;
    QTest::newRow("world readable 0644") << 0644 << 0;
    // Write-protected for everyone, root too.
    QTest::newRow("read-only file 0444") << 0444 << 70;
    QTest::newRow("executable 0755") << 0755 << 0;
}

void TestDataFileSaving::permissionBitsKept()
{
    QFETCH(int, mode);
    QFETCH(int, error);
    WorkDir dir;
    dir.write(FileName, records(2, QStringLiteral("Alt")));
    // chmod is not subject to the umask, so the file has exactly the row's bits.
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath(FileName)).constData(), mode_t(mode)), 0);

    RecordTable table;
    fill(table, 3, QStringLiteral("Neu"));
    QCOMPARE(save(table), error);
    // A refused save leaves the two old records, a successful one puts three new ones in their
    // place.
    QCOMPARE(dir.read(FileName), records(error ? 2 : 3, error ? QStringLiteral("Alt") : QStringLiteral("Neu")));
    // Compared as octal text, so a failure reads 600 and not 384.
    QCOMPARE(QString::number(modeOf(dir.filePath(FileName)), 8), QString::number(mode, 8));
}

void TestDataFileSaving::newFileFollowsUmask()
{
    WorkDir dir;
    // A new file asks for 0666, and the umask 027 takes away the group's write bit and everything
    // for others: 0640.
    const mode_t old = ::umask(027);
    RecordTable table;
    fill(table, 1, QStringLiteral("Neu"));
    // The result is kept and checked only after the umask is put back. A failing QCOMPARE returns
    // at once and would leave 027 in force for the tests that follow.
    const int error = save(table);
    ::umask(old);
    QCOMPARE(error, 0);
    QCOMPARE(QString::number(modeOf(dir.filePath(FileName)), 8), QStringLiteral("640"));
}

void TestDataFileSaving::symbolicLinkStaysLink_data()
{
    QTest::addColumn<QString>("linkText"); // what begriffe.txt points to
    QTest::addColumn<QString>("secondLink"); // a further link on the way, if any
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("realFile"); // the file that is rewritten
    QTest::addColumn<bool>("realFileExists");

    QTest::newRow("relative link into a subdirectory") << "daten/echt.txt"
                                                       << ""
                                                       << ""
                                                       << "daten/echt.txt" << true;
    // The path of the work directory is known only at run time, so <abs> holds its place until the
    // test runs.
    QTest::newRow("absolute link") << "<abs>daten/echt.txt"
                                   << ""
                                   << ""
                                   << "daten/echt.txt" << true;
    // begriffe.txt points to zwischen.txt, which points to daten/echt.txt. Both links must survive
    // and only the file at the end is rewritten.
    QTest::newRow("chain of two links") << "zwischen.txt"
                                        << "zwischen.txt"
                                        << "daten/echt.txt"
                                        << "daten/echt.txt" << true;
    // The save creates the file the link points to, and does not put a plain file in place of the
    // link.
    QTest::newRow("link to a file not yet there") << "daten/neu.txt"
                                                  << ""
                                                  << ""
                                                  << "daten/neu.txt" << false;
}

void TestDataFileSaving::symbolicLinkStaysLink()
{
    QFETCH(QString, linkText);
    QFETCH(QString, secondLink);
    QFETCH(QString, secondText);
    QFETCH(QString, realFile);
    QFETCH(bool, realFileExists);

    WorkDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("daten")));
    // Drops the five characters of <abs> and puts the real path in front. The new text is also
    // what the link is compared with after the save.
    if (linkText.startsWith(QLatin1String("<abs>")))
        linkText = dir.filePath(linkText.mid(5));
    const QByteArray old = records(2, QStringLiteral("Alt"));
    if (realFileExists) {
        dir.write(realFile, old);
        // 0604 is a mode that common umasks do not produce for a new file, so finding it
        // afterwards shows that it was carried over.
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath(realFile)).constData(), 0604), 0);
    }
    QCOMPARE(::symlink(QFile::encodeName(linkText).constData(), QFile::encodeName(dir.filePath(FileName)).constData()),
             0);
    if (!secondLink.isEmpty())
        QCOMPARE(::symlink(QFile::encodeName(secondText).constData(),
                           QFile::encodeName(dir.filePath(secondLink)).constData()),
                 0);

    RecordTable table;
    fill(table, 3, QStringLiteral("Neu"));
    QCOMPARE(save(table), 0);

    const QFileInfo link(dir.filePath(FileName));
    QVERIFY(link.isSymLink());
    char buffer[4096] = {};
    // readlink adds no terminating zero, so the length it returns marks the end of the text.
    // Comparing the text also catches a link that was made anew with another path to the same
    // file.
    const ssize_t n = ::readlink(QFile::encodeName(dir.filePath(FileName)).constData(), buffer, sizeof buffer - 1);
    QCOMPARE(QFile::decodeName(QByteArray(buffer, int(n))), linkText);
    if (!secondLink.isEmpty())
        QVERIFY(QFileInfo(dir.filePath(secondLink)).isSymLink());
    QVERIFY(!QFileInfo(dir.filePath(realFile)).isSymLink());
    QCOMPARE(readFile(dir.filePath(realFile)), records(3, QStringLiteral("Neu")));
    if (realFileExists)
        QCOMPARE(QString::number(modeOf(dir.filePath(realFile)), 8), QStringLiteral("604"));
    // Nothing but the real file may be left in the target's directory, temporary files included.
    QCOMPARE(entries(dir.filePath(QStringLiteral("daten"))), QStringList{QFileInfo(realFile).fileName()});
}

void TestDataFileSaving::noTemporaryFileLeft()
{
    WorkDir dir;
    dir.write(FileName, records(2, QStringLiteral("Alt")));
    RecordTable table;
    // 50 records fill the table, the largest file there can be: 50 * 78 = 3900 bytes.
    fill(table, 50, QStringLiteral("Neu"));
    QCOMPARE(save(table), 0);
    QCOMPARE(entries(dir.path()), QStringList{FileName});
    QCOMPARE(dir.read(FileName).size(), 50 * 78);
}

void TestDataFileSaving::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("fillSpace");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("error");

    // The one new record needs 78 bytes, less than the 234 of the old file, yet the save is
    // refused: the old contents are not given up to make room.
    QTest::newRow("one record onto a full disk") << "size=64k" << true << 1 << 61;
    QTest::newRow("fifty records onto a full disk") << "size=64k" << true << 50 << 61;
    // On a tmpfs the root directory takes one inode and begriffe.txt the second. There is space
    // left, but no further file can be created.
    QTest::newRow("no file entry left for the new file") << "size=64k,nr_inodes=2" << false << 3 << 61;
    // Nothing to write needs no room: the file is emptied.
    QTest::newRow("empty table onto a full disk") << "size=64k" << true << 0 << 0;
}

void TestDataFileSaving::fullDiskKeepsOldFile()
{
    QFETCH(QString, options);
    QFETCH(bool, fillSpace);
    QFETCH(int, count);
    QFETCH(int, error);
    WorkDir work;
    QString why;
    const auto disk = smallDisk(work, options.toLatin1(), &why);
    if (!disk)
        SCRATCH_DISK_MISSING(why);

    const QByteArray old = records(3, QStringLiteral("Alt"));
    // The old file has to be written before the disk is filled, while there is still room for it.
    writeFile(disk->filePath(FileName), old);
    QStringList left{FileName};
    if (fillSpace) {
        QVERIFY2(disk->fill(QStringLiteral("fueller")), "the small disk did not fill up");
        // The filler stays on the disk, so it belongs in the listing expected at the end. It sorts
        // behind begriffe.txt.
        left << QStringLiteral("fueller");
    }

    RecordTable table;
    fill(table, count, QStringLiteral("Neu"));
    QCOMPARE(save(table), error);
    // With an error the old file must be complete, without one it holds the new records, which for
    // count 0 means no bytes at all.
    QCOMPARE(readFile(disk->filePath(FileName)), error ? old : records(count, QStringLiteral("Neu")));
    QCOMPARE(entries(disk->path()), left);
}

void TestDataFileSaving::directoryInPlaceOfFile()
{
    WorkDir dir;
    // The subdirectory keeps the directory from being empty, so neither removing it nor renaming a
    // file over it could work unnoticed.
    QVERIFY(QDir(dir.path()).mkpath(FileName + QStringLiteral("/drin")));
    RecordTable table;
    fill(table, 2, QStringLiteral("Neu"));
    QCOMPARE(save(table), 75);
    QVERIFY(QFileInfo(dir.filePath(FileName)).isDir());
    QCOMPARE(entries(dir.path()), QStringList{FileName});
    QCOMPARE(entries(dir.filePath(FileName)), QStringList{QStringLiteral("drin")});
}

void TestDataFileSaving::readOnlyLocationKeepsOldFile()
{
    WorkDir work;
    QString why;
    // A file system mounted read-only refuses root as well, whereas the mode bits of a directory
    // would not stop a test run by root.
    const auto disk = smallDisk(work, "size=64k", &why);
    if (!disk)
        SCRATCH_DISK_MISSING(why);

    const QByteArray old = records(3, QStringLiteral("Alt"));
    // Written first, as nothing can be put on the disk once it is read-only.
    writeFile(disk->filePath(FileName), old);
    QVERIFY2(disk->setReadOnly(true, &why), qPrintable(why));

    RecordTable table;
    fill(table, 2, QStringLiteral("Neu"));
    QCOMPARE(save(table), 70);
    QCOMPARE(readFile(disk->filePath(FileName)), old);
    QCOMPARE(entries(disk->path()), QStringList{FileName});
}

void TestDataFileSaving::asOrdinaryUser_data()
{
    // -1 means that there is no file before the save.
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("nobodysFile");
    QTest::addColumn<int>("dirMode");
    QTest::addColumn<int>("error");

    // Refused although the directory would take a file in its place.
    QTest::newRow("write-protected file 0444") << 0444 << true << 0777 << 70;
    // The file belongs to root and gives others no right to write. That the directory is open to
    // everyone must not be used to replace it.
    QTest::newRow("another user's file 0644") << 0644 << false << 0777 << 70;
    // Rewritten where it is, as the plain rewrite of the file would be.
    QTest::newRow("writable file in a read-only directory") << 0644 << true << 0555 << 0;
    QTest::newRow("no file in a read-only directory") << -1 << false << 0555 << 70;
}

void TestDataFileSaving::asOrdinaryUser()
{
    QFETCH(int, fileMode);
    QFETCH(bool, nobodysFile);
    QFETCH(int, dirMode);
    QFETCH(int, error);
    if (::geteuid() != 0)
        QSKIP("needs root: the save runs as the user nobody, and only root may switch users");

    WorkDir work;
    const QString dir = work.filePath(QStringLiteral("daten"));
    const QString state = work.filePath(QStringLiteral("zustand"));
    QVERIFY(QDir().mkpath(dir) && QDir().mkpath(state));
    // nobody has to pass through the work directory to reach the two directories below it.
    QCOMPARE(::chmod(QFile::encodeName(work.path()).constData(), 0755), 0);
    // Open to everyone, so that the child can create its own directory for the old contents in it.
    QCOMPARE(::chmod(QFile::encodeName(state).constData(), 0777), 0);
    const QString path = dir + QLatin1Char('/') + FileName;
    const QByteArray old = records(3, QStringLiteral("Alt"));
    if (fileMode >= 0) {
        writeFile(path, old);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
        if (nobodysFile)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), Nobody, Nobody), 0);
    }
    // Taken before the save, for comparison afterwards.
    const ino_t inode = inodeOf(path);
    QCOMPARE(::chmod(QFile::encodeName(dir).constData(), mode_t(dirMode)), 0);
    // The child inherits the current directory, which is how its save finds the file.
    QVERIFY(QDir::setCurrent(dir));

    RecordTable table;
    fill(table, 4, QStringLiteral("Neu"));
    QCOMPARE(saveAsNobody(table, state), error);

    QVERIFY(QDir::setCurrent(work.path()));
    QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    if (fileMode >= 0) {
        QCOMPARE(readFile(path), error ? old : records(4, QStringLiteral("Neu")));
        // The inode is the same in every row with a file: a refused save does not touch it, and a
        // successful one rewrites it where it is.
        QCOMPARE(inodeOf(path), inode);
        QCOMPARE(QString::number(modeOf(path), 8), QString::number(fileMode, 8));
    }
    QCOMPARE(entries(dir), fileMode >= 0 ? QStringList{FileName} : QStringList());
    // The old contents waited in the state directory only while writing.
    QCOMPARE(entries(state + QStringLiteral("/termika")), QStringList());
}

void TestDataFileSaving::hardLinkSeesNewContents()
{
    WorkDir dir;
    dir.write(FileName, records(2, QStringLiteral("Alt")));
    const QString second = QStringLiteral("zweiter-name.txt");
    // Two names for one inode. Renaming a new file over the first name would leave the second with
    // the old contents, so the save has to write into the existing file.
    QCOMPARE(::link(QFile::encodeName(dir.filePath(FileName)).constData(),
                    QFile::encodeName(dir.filePath(second)).constData()),
             0);
    const ino_t inode = inodeOf(dir.filePath(FileName));

    RecordTable table;
    fill(table, 1, QStringLiteral("Neu"));
    QCOMPARE(save(table), 0);
    QCOMPARE(dir.read(FileName), records(1, QStringLiteral("Neu")));
    QCOMPARE(dir.read(second), records(1, QStringLiteral("Neu")));
    QCOMPARE(inodeOf(dir.filePath(FileName)), inode);
    QCOMPARE(entries(dir.path()), QStringList({FileName, second}));
}

void TestDataFileSaving::leftoversOfCutSavesRemoved()
{
    // A run killed in the middle of a rewrite in place, and others killed
    // between writing and renaming their temporary files; beside them files
    // of the user's with names of the same shape, which stay.
    WorkDir dir;
    const QByteArray old = records(3, QStringLiteral("Alt"));
    const QByteArray written = records(5, QStringLiteral("Neu"));
    // The state after a cut rewrite: 100 bytes of the new contents, then the old ones from byte
    // 100 on. The cut falls 22 bytes into record 2, so the file is neither the old nor the new
    // one.
    dir.write(FileName, written.left(100) + old.mid(100));
    // Files in the state directory are found by the real path of the data file, so the test has to
    // name them by the same path.
    const QString real = rt::realFilePath(dir.filePath(FileName));
    QVERIFY(rt::makePrivateDirectory(rt::stateDirectory()));
    // alt holds the contents from before the save, neu those it was writing. The clean-up must go
    // back to alt and then remove both.
    writeFile(rt::stateFile(real, QStringLiteral("alt")), old);
    writeFile(rt::stateFile(real, QStringLiteral("neu")), written);
    // These names have the full shape of a temporary file: a dot, the name of the file, .termika-
    // and six letters or digits.
    const QStringList strays{QStringLiteral(".begriffe.txt.termika-Ab12Cd"),
                             QStringLiteral(".begriffe.txt.ungespeichert.termika-x1Y2z3")};
    // Each of these misses some part of that shape: the .termika- part, the length of six at the
    // end, or the beginning .begriffe.txt.
    const QStringList kept{
        QStringLiteral(".begriffe.txt.ungespeichert"),   QStringLiteral(".begriffe.txt.Ab12Cd"),
        QStringLiteral(".begriffe.txt.backup"),          QStringLiteral(".begriffe.txt.sicher"),
        QStringLiteral(".begriffe.txt.termika-zu-lang"), QStringLiteral("andere.txt.termika-Ab12Cd")};
    for (const QString &name : strays + kept)
        dir.write(name, "x");

    removeLeftovers();

    QCOMPARE(dir.read(FileName), old);
    QVERIFY(!QFileInfo::exists(rt::stateFile(real, QStringLiteral("alt"))));
    QVERIFY(!QFileInfo::exists(rt::stateFile(real, QStringLiteral("neu"))));
    QStringList left = kept + QStringList{FileName};
    // entries() lists by name, and the names above are not in that order.
    left.sort();
    QCOMPARE(entries(dir.path()), left);
}

// No application object is created. setApplicationName is static and works without one, so the
// name set in initTestCase still holds.
QTEST_APPLESS_MAIN(TestDataFileSaving)
#include "test_data_file_saving.moc"
