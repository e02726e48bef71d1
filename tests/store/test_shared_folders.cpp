// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The files beside begriffe.txt in folders that other users may write: a
// co-user who plants links or files under the names of the program's own
// files, a sticky folder that everyone may write, a group share, a second
// name for the file. The victim and the co-user are real users: the cases
// run in child processes that take their part, so they need root.

#include "companion_file.h"
#include "data_file.h"
#include "file_claim.h"
#include "own_files.h"
#include "record_table.h"
#include "recovery_copy.h"
#include "runtime_error.h"
#include "work_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString FileName = QStringLiteral("begriffe.txt");
const QString Copy = QStringLiteral(".begriffe.txt.ungespeichert");
const QString Lock = QStringLiteral(".begriffe.txt.lock");

// The victim, the co-user, and a group they share. Numbers without a
// passwd entry serve as well as names.
constexpr uid_t Victim = 65534;
constexpr uid_t CoUser = 65533;
constexpr gid_t SharedGroup = 65532;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

int modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(encoded(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes, uid_t owner, int mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(::chown(encoded(path).constData(), owner, owner), 0);
    QCOMPARE(::chmod(encoded(path).constData(), mode_t(mode)), 0);
}

void plantLink(const QString &path, const QString &target, uid_t owner)
{
    QCOMPARE(::symlink(encoded(target).constData(), encoded(path).constData()), 0);
    QCOMPARE(::lchown(encoded(path).constData(), owner, owner), 0);
}

void makeDir(const QString &path, uid_t owner, int mode)
{
    QVERIFY(QDir().mkpath(path));
    QCOMPARE(::chown(encoded(path).constData(), owner, owner), 0);
    QCOMPARE(::chmod(encoded(path).constData(), mode_t(mode)), 0);
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The entries of a directory with every run's copy named as "<copy of a run>",
// the run's name left out: a run's name holds its process id.
QStringList entriesByKind(const QString &dir)
{
    QStringList named;
    for (const QString &name : entries(dir))
        named << (name.startsWith(Copy + QLatin1Char('.')) && !name.contains(QLatin1String(".termika-"))
                      ? QStringLiteral("<copy of a run>")
                      : name);
    named.sort();
    return named;
}

// The one copy that a run left in the directory.
QString runCopyIn(const QString &dir)
{
    const QStringList copies = entries(dir).filter(Copy + QLatin1Char('.'));
    return copies.size() == 1 ? dir + QLatin1Char('/') + copies.first() : QString();
}

QByteArray glossary(const QString &term)
{
    return recordBytes(term, QStringLiteral("Erklärung"));
}

RecordTable tableOf(const QString &term)
{
    RecordTable table;
    table.satz_anhaengen(term, QStringLiteral("Erklärung"));
    return table;
}

// Runs the part in a child process as that user (with the shared group
// where asked), in that directory, with that state directory; the part's
// exit status, or -1 when the child did not get that far. A part that must
// stay alive while another runs waits for a byte on its standard input.
struct Child
{
    pid_t pid = -1;
    int release = -1;

    int wait()
    {
        if (release >= 0)
            ::close(release);
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
    }
};

Child startAs(uid_t uid, bool inGroup, const QString &dir, const QString &stateHome, const std::function<int()> &part,
              bool stayUntilReleased = false)
{
    int ready[2];
    int hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        const gid_t groups[] = {SharedGroup};
        if (::setgroups(inGroup ? 1 : 0, groups) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0
            || !QDir::setCurrent(dir))
            ::_exit(255);
        qputenv("XDG_STATE_HOME", encoded(stateHome));
        const int result = part();
        const char byte = char(result);
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(255);
        if (stayUntilReleased) {
            char ignored;
            while (::read(hold[0], &ignored, 1) > 0) {}
        }
        ::_exit(result);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    // The part has run once this byte comes.
    const bool ran = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!ran) {
        ::close(hold[1]);
        return {pid, -1};
    }
    return {pid, hold[1]};
}

int runAs(uid_t uid, bool inGroup, const QString &dir, const QString &stateHome, const std::function<int()> &part)
{
    return startAs(uid, inGroup, dir, stateHome, part).wait();
}

int claimResult()
{
    rt::FileClaim *claim = new rt::FileClaim(rt::realFilePath(dataFilePath()));
    // Left open on purpose: the lock lives as long as the process.
    return int(claim->take());
}

int saveError(const RecordTable &table)
{
    try {
        writeDataFile(table);
    } catch (const rt::RuntimeError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

class TestSharedFolders : public QObject
{
    Q_OBJECT

private slots:
    // The program's own files carry the name the program gives itself.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("termika")); }
    void init();
    void plantedInPlaceOfTheCopy_data();
    void plantedInPlaceOfTheCopy();
    void plantedLockFileIsNoObstacle_data();
    void plantedLockFileIsNoObstacle();
    void linkToTheFileInASharedStickyFolder_data();
    void linkToTheFileInASharedStickyFolder();
    void linkPlantedInATeamFolder_data();
    void linkPlantedInATeamFolder();
    void ownFileNameTakenInATeamFolder();
    void copyOutOfOthersReach_data();
    void copyOutOfOthersReach();
    void stateDirectoryOnAWayOthersMayChange_data();
    void stateDirectoryOnAWayOthersMayChange();
    void oneEditorForEveryoneWhoMayWriteTheFile();
    void secondNameInAnotherFolder();
    void noStateDirectoryAnywhere();
    void ownFilesArePrivate();

private:
    std::unique_ptr<WorkDir> m_work;
    QString m_shared;
    QString m_team;
    QString m_state;
    QString m_victimsOther;
};

void TestSharedFolders::init()
{
    if (::geteuid() != 0)
        QSKIP("taking the parts of a victim and a co-user needs root");
    m_work = std::make_unique<WorkDir>();
    QCOMPARE(::chmod(encoded(m_work->path()).constData(), 0755), 0);
    // A folder like /tmp, the victim's own state directory, and another
    // file of the victim's that a planted link may point at.
    m_shared = m_work->filePath(QStringLiteral("gemeinsam"));
    makeDir(m_shared, 0, 01777);
    // A team folder: the group may write it, and it is not sticky.
    m_team = m_work->filePath(QStringLiteral("team"));
    makeDir(m_team, 0, 0770);
    QCOMPARE(::chown(encoded(m_team).constData(), 0, SharedGroup), 0);
    m_state = m_work->filePath(QStringLiteral("zustand"));
    makeDir(m_state, Victim, 0700);
    makeDir(m_work->filePath(QStringLiteral("privat")), Victim, 0700);
    m_victimsOther = m_work->filePath(QStringLiteral("privat/brief.txt"));
    writeFile(m_victimsOther, "Liebe Oma", Victim, 0600);
}

void TestSharedFolders::plantedInPlaceOfTheCopy_data()
{
    QTest::addColumn<QString>("planted"); // "link", "dangling link" or "file"

    QTest::newRow("link to another file of the victim's") << "link";
    QTest::newRow("link to a file not yet there") << "dangling link";
    QTest::newRow("the co-user's own copy with records") << "file";
}

void TestSharedFolders::plantedInPlaceOfTheCopy()
{
    QFETCH(QString, planted);
    const QString copy = m_shared + QLatin1Char('/') + Copy;
    const QString nowhere = m_work->filePath(QStringLiteral("privat/neu.txt"));
    if (planted == QLatin1String("file"))
        writeFile(copy, glossary(QStringLiteral("Fremd")), CoUser, 0644);
    else
        plantLink(copy, planted == QLatin1String("link") ? m_victimsOther : nowhere, CoUser);
    writeFile(m_shared + QLatin1Char('/') + FileName, glossary(QStringLiteral("Alt")), Victim, 0600);

    // The co-user's file under the earlier version's name is no copy of the
    // victim's: not offered, not removed, not written through; the victim's
    // copy goes beside under its run's name, which nobody else can remove
    // in a sticky folder.
    const int result = runAs(Victim, false, m_shared, m_state, [this] {
        if (offerRecoveryCopy())
            return 1;
        removeOfferedRecoveryCopy();
        if (!writeRecoveryCopy(tableOf(QStringLiteral("Meins"))) || !ownRecoveryCopy().startsWith(m_shared))
            return 2;
        RecordTable restored;
        readOwnTable(ownRecoveryCopy(), restored);
        return restored.daten(1).begriff.text().startsWith(QLatin1String("Meins")) ? 0 : 3;
    });
    QCOMPARE(result, 0);
    QCOMPARE(readFile(m_victimsOther), QByteArray("Liebe Oma"));
    QVERIFY(!QFileInfo::exists(nowhere));
    QVERIFY(QFileInfo(copy).isSymLink() == (planted != QLatin1String("file")));
    if (planted == QLatin1String("file"))
        QCOMPARE(readFile(copy), glossary(QStringLiteral("Fremd")));
    QCOMPARE(entries(m_state + QStringLiteral("/termika")), QStringList());
    QCOMPARE(modeOf(runCopyIn(m_shared)), 0600);
    QCOMPARE(readFile(runCopyIn(m_shared)), glossary(QStringLiteral("Meins")));
    QCOMPARE(entriesByKind(m_shared), QStringList({Copy, "<copy of a run>", FileName}));
}

void TestSharedFolders::plantedLockFileIsNoObstacle_data()
{
    QTest::addColumn<QString>("planted");

    QTest::newRow("link to another file of the victim's") << "link";
    QTest::newRow("the co-user's file, locked by the co-user") << "locked file";
}

void TestSharedFolders::plantedLockFileIsNoObstacle()
{
    QFETCH(QString, planted);
    const QString lock = m_shared + QLatin1Char('/') + Lock;
    Child holder;
    if (planted == QLatin1String("link")) {
        plantLink(lock, m_victimsOther, CoUser);
    } else {
        writeFile(lock, "1 2 3 anderswo\n", CoUser, 0666);
        holder = startAs(
            CoUser, false, m_shared, m_state,
            [lock] {
                const int fd = ::open(encoded(lock).constData(), O_RDWR);
                struct flock whole = {};
                whole.l_type = F_WRLCK;
                return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 0 : 1;
            },
            true);
    }

    // No file yet: only a lock file can guard it. The victim's goes to the
    // state directory, and a second start of the victim's meets it.
    Child first = startAs(Victim, false, m_shared, m_state, claimResult, true);
    const int second = runAs(Victim, false, m_shared, m_state, claimResult);
    QCOMPARE(first.wait(), int(rt::FileClaim::Result::Held));
    QCOMPARE(second, int(rt::FileClaim::Result::Refused));
    if (holder.pid > 0)
        QCOMPARE(holder.wait(), 0);
    QCOMPARE(readFile(m_victimsOther), QByteArray("Liebe Oma"));
    QVERIFY(QFileInfo::exists(lock) || QFileInfo(lock).isSymLink());
}

void TestSharedFolders::linkToTheFileInASharedStickyFolder_data()
{
    QTest::addColumn<uid_t>("linkOwner");
    QTest::addColumn<int>("error");

    QTest::newRow("planted by the co-user") << CoUser << int(rt::err::PermissionDenied);
    QTest::newRow("the victim's own link") << Victim << 0;
    QTest::newRow("the folder owner's link") << uid_t(0) << 0;
}

void TestSharedFolders::linkToTheFileInASharedStickyFolder()
{
    QFETCH(uid_t, linkOwner);
    QFETCH(int, error);
    plantLink(m_shared + QLatin1Char('/') + FileName, m_victimsOther, linkOwner);

    // The kernel's rule for such links, whether the machine keeps it or not.
    const int loaded = runAs(Victim, false, m_shared, m_state, [] {
        RecordTable table;
        try {
            readDataFile(table);
        } catch (const rt::RuntimeError &e) {
            return e.number() == rt::err::PermissionDenied ? 70 : e.number() == rt::err::InputPastEndOfFile ? 0 : 1;
        }
        return 0;
    });
    QCOMPARE(loaded, error);
    const int saved = runAs(Victim, false, m_shared, m_state, [] { return saveError(tableOf(QStringLiteral("Neu"))); });
    QCOMPARE(saved, error);
    QCOMPARE(readFile(m_victimsOther), error ? QByteArray("Liebe Oma") : glossary(QStringLiteral("Neu")));
    QCOMPARE(entries(m_shared), QStringList{FileName});
}

void TestSharedFolders::linkPlantedInATeamFolder_data()
{
    QTest::addColumn<uid_t>("linkOwner");
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<int>("error");

    QTest::newRow("the colleague's link to another file of the victim's") << CoUser << false << 70;
    QTest::newRow("the colleague's link to a file not yet there") << CoUser << true << 70;
    QTest::newRow("the folder owner's link to a file not yet there") << uid_t(0) << true << 70;
    QTest::newRow("the victim's own link to a file not yet there") << Victim << true << 70;
    QTest::newRow("the folder owner's link to another file of the victim's") << uid_t(0) << false << 0;
    QTest::newRow("the victim's own link to another file of the victim's") << Victim << false << 0;
}

void TestSharedFolders::linkPlantedInATeamFolder()
{
    // The kernel's rule for links in sticky folders holds in a team folder
    // too, where it knows none; and nothing is made through a link there.
    QFETCH(uid_t, linkOwner);
    QFETCH(bool, dangling);
    QFETCH(int, error);
    const QString nowhere = m_work->filePath(QStringLiteral("privat/.bash_profile"));
    plantLink(m_team + QLatin1Char('/') + FileName, dangling ? nowhere : m_victimsOther, linkOwner);
    const int saved = runAs(Victim, true, m_team, m_state, [] { return saveError(tableOf(QStringLiteral("Neu"))); });
    QCOMPARE(saved, error);
    QCOMPARE(readFile(m_victimsOther), error || dangling ? QByteArray("Liebe Oma") : glossary(QStringLiteral("Neu")));
    QVERIFY(!QFileInfo::exists(nowhere));
    QCOMPARE(entries(m_team), QStringList{FileName});
    QVERIFY(QFileInfo(m_team + QLatin1Char('/') + FileName).isSymLink());
}

void TestSharedFolders::ownFileNameTakenInATeamFolder()
{
    // A colleague's file under the name of one of the program's own in a
    // team folder, where the folder would let the victim replace it: it is
    // neither written nor replaced, and the copy goes elsewhere.
    const QString copy = m_team + QLatin1Char('/') + Copy;
    writeFile(copy, glossary(QStringLiteral("Fremd")), CoUser, 0666);
    writeFile(m_team + QLatin1Char('/') + FileName, glossary(QStringLiteral("Alt")), Victim, 0664);
    const int result = runAs(Victim, true, m_team, m_state, [copy] {
        try {
            writeOwnTable(copy, tableOf(QStringLiteral("Meins")));
            return 1;
        } catch (const rt::RuntimeError &) {
        }
        return writeRecoveryCopy(tableOf(QStringLiteral("Meins"))) ? 0 : 2;
    });
    QCOMPARE(result, 0);
    QCOMPARE(readFile(copy), glossary(QStringLiteral("Fremd")));
    struct stat st = {};
    QCOMPARE(::lstat(encoded(copy).constData(), &st), 0);
    QCOMPARE(st.st_uid, CoUser);
    QCOMPARE(entries(m_team), QStringList({Copy, FileName}));
    QCOMPARE(entries(m_state + QStringLiteral("/termika")).size(), 1);
}

void TestSharedFolders::copyOutOfOthersReach_data()
{
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("beside");

    QTest::newRow("the victim's own folder") << Victim << 0755 << true;
    QTest::newRow("a sticky folder of root's that everyone may write") << uid_t(0) << 01777 << true;
    QTest::newRow("a team folder: the group may write it, not sticky") << uid_t(0) << 0770 << false;
    QTest::newRow("a folder that everyone may write, not sticky") << uid_t(0) << 0777 << false;
    QTest::newRow("the victim's folder that the group may write") << Victim << 0775 << false;
    QTest::newRow("a sticky folder of the colleague's") << CoUser << 01777 << false;
}

void TestSharedFolders::copyOutOfOthersReach()
{
    // The copy lies beside the file only where nobody else can remove or
    // replace it; elsewhere in the state directory.
    QFETCH(uid_t, owner);
    QFETCH(int, mode);
    QFETCH(bool, beside);
    const QString dir = m_work->filePath(QStringLiteral("ordner"));
    makeDir(dir, owner, mode);
    QCOMPARE(::chown(encoded(dir).constData(), owner, SharedGroup), 0);
    writeFile(dir + QLatin1Char('/') + FileName, glossary(QStringLiteral("Alt")), Victim, 0664);
    const int result =
        runAs(Victim, true, dir, m_state, [] { return writeRecoveryCopy(tableOf(QStringLiteral("Neu"))) ? 0 : 1; });
    QCOMPARE(result, 0);
    QCOMPARE(entriesByKind(dir), beside ? QStringList({"<copy of a run>", FileName}) : QStringList{FileName});
    const QStringList inState = entries(m_state + QStringLiteral("/termika"));
    QCOMPARE(inState.size(), beside ? 0 : 1);
    const QString copy = beside ? runCopyIn(dir) : m_state + QStringLiteral("/termika/") + inState.value(0);
    QCOMPARE(readFile(copy), glossary(QStringLiteral("Neu")));
    QCOMPARE(modeOf(copy), 0600);
}

void TestSharedFolders::stateDirectoryOnAWayOthersMayChange_data()
{
    QTest::addColumn<QString>("way"); // what XDG_STATE_HOME names
    QTest::addColumn<bool>("made");

    QTest::newRow("a colleague's link in a sticky folder") << "gemeinsam/verweis/state" << false;
    QTest::newRow("a colleague's folder in a sticky folder") << "gemeinsam/fremd/state" << false;
    QTest::newRow("a team folder on the way") << "team/state" << false;
    QTest::newRow("the victim's link in a team folder") << "team/meiner/state" << false;
    QTest::newRow("the victim's folder in a sticky folder") << "gemeinsam/mein/state" << true;
    QTest::newRow("the victim's own link to its own folder") << "privat/verweis/state" << true;
}

void TestSharedFolders::stateDirectoryOnAWayOthersMayChange()
{
    // Every part of the state directory's path: no part of another user's,
    // none that others could rename away; otherwise nothing is made there.
    QFETCH(QString, way);
    QFETCH(bool, made);
    const QString colleagues = m_work->filePath(QStringLiteral("kollege"));
    makeDir(colleagues, CoUser, 0777);
    plantLink(m_shared + QStringLiteral("/verweis"), colleagues, CoUser);
    makeDir(m_shared + QStringLiteral("/fremd"), CoUser, 0777);
    makeDir(m_shared + QStringLiteral("/mein"), Victim, 0700);
    plantLink(m_team + QStringLiteral("/meiner"), m_work->filePath(QStringLiteral("privat")), Victim);
    makeDir(m_work->filePath(QStringLiteral("privat/ziel")), Victim, 0700);
    plantLink(m_work->filePath(QStringLiteral("privat/verweis")), m_work->filePath(QStringLiteral("privat/ziel")),
              Victim);
    const QString stateHome = m_work->filePath(way);
    const int result = runAs(Victim, true, m_work->path(), stateHome,
                             [] { return rt::makePrivateDirectory(rt::stateDirectory()) ? 0 : 1; });
    QCOMPARE(result, made ? 0 : 1);
    QCOMPARE(QFileInfo::exists(stateHome + QStringLiteral("/termika")), made);
    if (made)
        QCOMPARE(modeOf(stateHome + QStringLiteral("/termika")), 0700);
    for (const QString &untouched : {colleagues, m_shared + QStringLiteral("/fremd"), m_team})
        QCOMPARE(entries(untouched), untouched == m_team ? QStringList{QStringLiteral("meiner")} : QStringList());
}

void TestSharedFolders::oneEditorForEveryoneWhoMayWriteTheFile()
{
    // A group share: the co-user owns the folder, the victim may only write
    // the file. One lock for both, whatever the folder permits.
    const QString share = m_work->filePath(QStringLiteral("gruppe"));
    makeDir(share, CoUser, 0755);
    const QString file = share + QLatin1Char('/') + FileName;
    writeFile(file, glossary(QStringLiteral("Alt")), CoUser, 0664);
    QCOMPARE(::chown(encoded(file).constData(), CoUser, SharedGroup), 0);
    const QString coUserState = m_work->filePath(QStringLiteral("zustand-2"));
    makeDir(coUserState, CoUser, 0700);

    for (const bool coUserFirst : {true, false}) {
        Child first = coUserFirst ? startAs(CoUser, false, share, coUserState, claimResult, true)
                                  : startAs(Victim, true, share, m_state, claimResult, true);
        const int second = coUserFirst ? runAs(Victim, true, share, m_state, claimResult)
                                       : runAs(CoUser, false, share, coUserState, claimResult);
        QCOMPARE(first.wait(), int(rt::FileClaim::Result::Held));
        QCOMPARE(second, int(rt::FileClaim::Result::Refused));
    }
    QCOMPARE(readFile(file), glossary(QStringLiteral("Alt")));
}

void TestSharedFolders::secondNameInAnotherFolder()
{
    // The same file under another name in another folder is the same
    // glossary.
    const QString one = m_work->filePath(QStringLiteral("eins"));
    const QString two = m_work->filePath(QStringLiteral("zwei"));
    makeDir(one, Victim, 0755);
    makeDir(two, Victim, 0755);
    writeFile(one + QLatin1Char('/') + FileName, glossary(QStringLiteral("Alt")), Victim, 0644);
    QCOMPARE(::link(encoded(one + QLatin1Char('/') + FileName).constData(),
                    encoded(two + QLatin1Char('/') + FileName).constData()),
             0);
    Child first = startAs(Victim, false, one, m_state, claimResult, true);
    const int second = runAs(Victim, false, two, m_state, claimResult);
    QCOMPARE(first.wait(), int(rt::FileClaim::Result::Held));
    QCOMPARE(second, int(rt::FileClaim::Result::Refused));
}

void TestSharedFolders::noStateDirectoryAnywhere()
{
    // A folder the victim may not write and no state directory to be had:
    // still one editor, and the save goes through where the file is
    // writable.
    const QString dir = m_work->filePath(QStringLiteral("nur-lesen"));
    makeDir(dir, 0, 0755);
    const QString file = dir + QLatin1Char('/') + FileName;
    writeFile(file, glossary(QStringLiteral("Alt")), Victim, 0644);
    const QString noState = m_work->filePath(QStringLiteral("gesperrt/zustand"));
    makeDir(m_work->filePath(QStringLiteral("gesperrt")), 0, 0755);

    Child first = startAs(Victim, false, dir, noState, claimResult, true);
    const int second = runAs(Victim, false, dir, noState, claimResult);
    QCOMPARE(first.wait(), int(rt::FileClaim::Result::Held));
    QCOMPARE(second, int(rt::FileClaim::Result::Refused));

    const int saved = runAs(Victim, false, dir, noState, [] { return saveError(tableOf(QStringLiteral("Neu"))); });
    QCOMPARE(saved, 0);
    QCOMPARE(readFile(file), glossary(QStringLiteral("Neu")));
    QCOMPARE(entries(dir), QStringList{FileName});
    QVERIFY(!QFileInfo::exists(noState));
}

void TestSharedFolders::ownFilesArePrivate()
{
    // A 0600 glossary: nothing the program makes for it lets another user
    // read an entry, whatever the umask; the state directory and its
    // missing parents are the user's alone.
    const QString dir = m_work->filePath(QStringLiteral("eigen"));
    makeDir(dir, Victim, 0755);
    writeFile(dir + QLatin1Char('/') + FileName, glossary(QStringLiteral("Alt")), Victim, 0600);
    const QString stateHome = m_work->filePath(QStringLiteral("privat/neu/state"));
    Child holder = startAs(
        Victim, false, dir, stateHome,
        [] {
            ::umask(0);
            const int claimed = claimResult();
            return claimed == int(rt::FileClaim::Result::Held) && writeRecoveryCopy(tableOf(QStringLiteral("Neu")))
                           && rt::makePrivateDirectory(rt::stateDirectory())
                       ? 0
                       : 1;
        },
        true);
    QCOMPARE(modeOf(dir + QLatin1Char('/') + Lock), 0600);
    QCOMPARE(modeOf(runCopyIn(dir)), 0600);
    QCOMPARE(holder.wait(), 0);
    for (const QString &made :
         {QStringLiteral("privat/neu"), QStringLiteral("privat/neu/state"), QStringLiteral("privat/neu/state/termika")})
        QCOMPARE(modeOf(m_work->filePath(made)), 0700);
}

QTEST_APPLESS_MAIN(TestSharedFolders)
#include "test_shared_folders.moc"
