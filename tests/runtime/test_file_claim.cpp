// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The lock across machines and beside windows opened with --trotzdem, with
// real files and real processes: another machine's line, as it would stand
// in a lock file on a share whose locks do not cross machines, keeps a
// start out only while its writer refreshes it; the holder refreshes its
// own line in place and never another's; a --trotzdem run counts as being
// there for every later start, and an orderly end removes nothing that
// another run still needs.

#include "companion_file.h"
#include "file_claim.h"
#include "work_dir.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Result = rt::FileClaim::Result;
const QString Lock = QStringLiteral(".begriffe.txt.lock");
const QString Data = QStringLiteral("begriffe.txt");
const QByteArray Glossary = "\"Haus\"                \r\n\"Gebäude\"                                           \r\n";
const QString OtherHost = QStringLiteral("rechner-b");

QString dataPath()
{
    return rt::realFilePath(QDir::current().filePath(Data));
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A line as a run wrote it: the four fields of an earlier version, or five.
QByteArray line(qint64 pid, uint uid, qint64 since, const QString &host, std::optional<qint64> alive)
{
    QByteArray text =
        QByteArray::number(pid) + ' ' + QByteArray::number(uid) + ' ' + QByteArray::number(since) + ' ' + host.toUtf8();
    if (alive)
        text += ' ' + QByteArray::number(*alive);
    return text + '\n';
}

rt::ClaimHolder lineOf(const WorkDir &dir)
{
    return rt::parseHolderLine(dir.read(Lock)).value_or(rt::ClaimHolder());
}

struct FileId
{
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    bool operator==(const FileId &o) const { return dev == o.dev && ino == o.ino && mode == o.mode; }
};

FileId idOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return FileId();
    return FileId{st.st_dev, st.st_ino, st.st_mode & 07777};
}

void plantLock(const WorkDir &dir, const QByteArray &bytes)
{
    dir.write(Lock, bytes);
    QVERIFY(QFile::setPermissions(dir.filePath(Lock), QFile::ReadOwner | QFile::WriteOwner));
}

// Another run of the program on the file, in a process of its own: it takes
// its part of the claim and lives until it ends in order (its claim
// released) or is killed.
class OtherRun
{
public:
    explicit OtherRun(std::function<bool(rt::FileClaim &)> part)
    {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // A run of its own: the files this process has open, and their
            // locks, are not the child's.
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != ready[1] && fd != hold[0])
                    ::close(fd);
            }
            char ok = '0';
            {
                rt::FileClaim claim(dataPath());
                ok = part(claim) ? '1' : '0';
                const bool told = ::write(ready[1], &ok, 1) == 1;
                char c;
                while (told && ::read(hold[0], &c, 1) > 0) {}
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        char ok = 0;
        m_took = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~OtherRun() { kill(); }
    OtherRun(const OtherRun &) = delete;
    OtherRun &operator=(const OtherRun &) = delete;

    bool took() const { return m_took; }
    qint64 pid() const { return qint64(m_pid); }

    // Ends in order, its claim released; true when it exited cleanly.
    bool end()
    {
        letGo();
        return reap() == 0;
    }
    void kill()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
        reap();
    }

private:
    int reap()
    {
        int status = -1;
        if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid)
            m_pid = -1;
        letGo();
        return status;
    }
    void letGo()
    {
        if (m_hold >= 0)
            ::close(m_hold);
        m_hold = -1;
    }

    pid_t m_pid = -1;
    int m_hold = -1;
    bool m_took = false;
};

bool asEditor(rt::FileClaim &claim)
{
    return claim.take() == Result::Held;
}

bool anyway(rt::FileClaim &claim)
{
    return claim.markPresence();
}

// An earlier version of the program: the whole lock file locked for
// writing, its four fields in it.
// A holder of the data file alone, as another user's run whose lock file
// lies elsewhere.
bool holdingTheFile(rt::FileClaim &)
{
    const int fd = ::open("begriffe.txt", O_RDWR | O_CLOEXEC);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

bool asEarlierVersion(rt::FileClaim &)
{
    const int fd = ::open(".begriffe.txt.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const QByteArray text = line(::getpid(), ::geteuid(), now(), QSysInfo::machineHostName(), std::nullopt);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0
           && ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size();
}

} // namespace

class TestFileClaim : public QObject
{
    Q_OBJECT

private slots:
    void otherMachinesLine_data();
    void otherMachinesLine();
    void refreshInPlace();
    void anywayRunRefusesLaterStarts_data();
    void anywayRunRefusesLaterStarts();
    void editorEndsBesideAnywayRun_data();
    void editorEndsBesideAnywayRun();
    void anywayRunEndsBesideEditor();
    void earlierVersionHolder();
    void staleLineBesideAnywayWindow();
    void presenceFileOfAnotherRun_data();
    void presenceFileOfAnotherRun();
    void presenceFileOnAShare();
};

void TestFileClaim::otherMachinesLine_data()
{
    QTest::addColumn<QString>("host"); // empty: this machine's
    QTest::addColumn<int>("aliveAgo"); // seconds; below zero in the future
    QTest::addColumn<bool>("fiveFields");
    QTest::addColumn<bool>("otherUid"); // the line names a user the lock file does not belong to
    QTest::addColumn<bool>("refused");

    QTest::newRow("another machine, refreshed just now") << OtherHost << 5 << true << false << true;
    QTest::newRow("another machine, refreshed 110 s ago") << OtherHost << 110 << true << false << true;
    QTest::newRow("another machine, its clock 100 s ahead") << OtherHost << -100 << true << false << true;
    QTest::newRow("another machine, silent for 130 s") << OtherHost << 130 << true << false << false;
    QTest::newRow("another machine, silent for 10 minutes") << OtherHost << 600 << true << false << false;
    QTest::newRow("another machine, its clock 10 minutes ahead") << OtherHost << -600 << true << false << false;
    QTest::newRow("four fields, started just now") << OtherHost << 5 << false << false << true;
    QTest::newRow("four fields, started 10 minutes ago") << OtherHost << 600 << false << false << false;
    QTest::newRow("another machine, a user not the file's") << OtherHost << 5 << true << true << false;
    QTest::newRow("this machine, fresh, no lock on it") << QString() << 5 << true << false << false;
}

void TestFileClaim::otherMachinesLine()
{
    QFETCH(QString, host);
    QFETCH(int, aliveAgo);
    QFETCH(bool, fiveFields);
    QFETCH(bool, otherUid);
    QFETCH(bool, refused);
    QVERIFY(OtherHost != QSysInfo::machineHostName());
    WorkDir dir;
    dir.write(Data, Glossary);
    const uint uid = uint(::geteuid()) + (otherUid ? 1 : 0);
    const qint64 since = now() - 3600 * (fiveFields ? 1 : 0) - (fiveFields ? 0 : aliveAgo);
    const QByteArray planted = line(4242, uid, since, host.isEmpty() ? QSysInfo::machineHostName() : host,
                                    fiveFields ? std::optional<qint64>(now() - aliveAgo) : std::nullopt);
    plantLock(dir, planted);
    const FileId before = idOf(dir.filePath(Lock));

    rt::FileClaim claim(dataPath());
    const Result result = claim.take();
    if (!refused) {
        QCOMPARE(result, Result::Held);
        QCOMPARE(lineOf(dir).pid, qint64(::getpid()));
        QVERIFY(lineOf(dir).onThisMachineAsMe());
        claim.release();
        QVERIFY(!dir.exists(Lock));
        return;
    }
    QCOMPARE(result, Result::Refused);
    // Named from its line, and nothing of ours written over it.
    const rt::ClaimHolder &holder = claim.holder();
    QVERIFY(holder.known);
    QVERIFY(!holder.anyway);
    QCOMPARE(holder.pid, qint64(4242));
    QCOMPARE(holder.uid, uid);
    QCOMPARE(holder.host, OtherHost);
    QCOMPARE(holder.since.toSecsSinceEpoch(), since);
    QCOMPARE(holder.alive.toSecsSinceEpoch(), fiveFields ? now() - aliveAgo : since);
    QCOMPARE(dir.read(Lock), planted);
    QVERIFY(idOf(dir.filePath(Lock)) == before);
    QCOMPARE(dir.read(Data), Glossary);

    // Once that machine falls silent, the start's second claim has the
    // file: the refused one kept no lock of its own.
    plantLock(dir, line(4242, uid, now() - 7200, OtherHost, now() - 600));
    QCOMPARE(claim.take(), Result::Held);
    QCOMPARE(lineOf(dir).pid, qint64(::getpid()));
}

void TestFileClaim::refreshInPlace()
{
    WorkDir dir;
    dir.write(Data, Glossary);
    rt::FileClaim claim(dataPath());
    QCOMPARE(claim.take(), Result::Held);
    const rt::ClaimHolder own = lineOf(dir);
    QVERIFY(own.known);
    QCOMPARE(own.alive, own.since);
    const FileId lockFile = idOf(dir.filePath(Lock));
    QCOMPARE(lockFile.mode, mode_t(0600));

    // As if ten minutes had gone by since the last refresh.
    QFile file(dir.filePath(Lock));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.write(line(own.pid, own.uid, own.since.toSecsSinceEpoch(), own.host, now() - 600)) > 0);
    file.close();
    QVERIFY(claim.refresh());
    const rt::ClaimHolder refreshed = lineOf(dir);
    QVERIFY(refreshed.sameRun(own));
    QVERIFY(qAbs(refreshed.alive.toSecsSinceEpoch() - now()) <= 2);
    QCOMPARE(dir.read(Lock), rt::holderLine(refreshed));
    QVERIFY(idOf(dir.filePath(Lock)) == lockFile);

    // Another machine took this run for gone and wrote its own line: it is
    // never written over, now or at the end.
    const QByteArray theirs = line(77, own.uid, now(), OtherHost, now());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(theirs) > 0);
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no longer holds this run's line")));
    QVERIFY(!claim.refresh());
    QVERIFY(!claim.refresh());
    QCOMPARE(dir.read(Lock), theirs);
    claim.release();
    QCOMPARE(dir.read(Lock), theirs);
    QVERIFY(idOf(dir.filePath(Lock)) == lockFile);
}

void TestFileClaim::anywayRunRefusesLaterStarts_data()
{
    QTest::addColumn<QByteArray>("before"); // the lock file's bytes before; empty: no lock file
    QTest::addColumn<bool>("withFile");

    QTest::newRow("no lock file yet") << QByteArray() << true;
    QTest::newRow("no data file yet") << QByteArray() << false;
    QTest::newRow("a killed run's line of this machine")
        << line(4242, ::geteuid(), now() - 60, QSysInfo::machineHostName(), now() - 30) << true;
}

void TestFileClaim::anywayRunRefusesLaterStarts()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, withFile);
    WorkDir dir;
    if (withFile)
        dir.write(Data, Glossary);
    if (!before.isEmpty())
        plantLock(dir, before);

    OtherRun window(anyway);
    QVERIFY(window.took());
    // Its lock file is its own, private as the others, and names nobody.
    QVERIFY(dir.exists(Lock));
    QCOMPARE(idOf(dir.filePath(Lock)).mode, mode_t(0600));
    QCOMPARE(dir.read(Lock), before);
    for (int start = 0; start < 2; ++start) {
        rt::FileClaim claim(dataPath());
        QCOMPARE(claim.take(), Result::Refused);
        QVERIFY(claim.holder().anyway);
        QVERIFY(!claim.holder().known);
        QCOMPARE(dir.read(Lock), before);
    }
    // A second --trotzdem window ends in order beside the first: the lock
    // file stays, the first is still there.
    OtherRun second(anyway);
    QVERIFY(second.took());
    QVERIFY(second.end());
    QCOMPARE(dir.read(Lock), before);

    // Killed, the first leaves its lock file, and the next start takes it
    // over.
    window.kill();
    rt::FileClaim claim(dataPath());
    QCOMPARE(claim.take(), Result::Held);
    QCOMPARE(lineOf(dir).pid, qint64(::getpid()));
    claim.release();
    QVERIFY(!dir.exists(Lock));
    if (withFile)
        QCOMPARE(dir.read(Data), Glossary);
    else
        QVERIFY(!dir.exists(Data));
}

void TestFileClaim::editorEndsBesideAnywayRun_data()
{
    QTest::addColumn<bool>("anywayKilled"); // the --trotzdem window is killed rather than ended

    QTest::newRow("the --trotzdem window ends in order") << false;
    QTest::newRow("the --trotzdem window is killed") << true;
}

void TestFileClaim::editorEndsBesideAnywayRun()
{
    QFETCH(bool, anywayKilled);
    WorkDir dir;
    dir.write(Data, Glossary);
    FileId lockFile;
    {
        rt::FileClaim editor(dataPath());
        QCOMPARE(editor.take(), Result::Held);
        lockFile = idOf(dir.filePath(Lock));
        OtherRun window(anyway);
        QVERIFY(window.took());
        // The editor ends first: its line goes, the file stays for the
        // window that is still there.
        editor.release();
        QVERIFY(idOf(dir.filePath(Lock)) == lockFile);
        QCOMPARE(dir.read(Lock), QByteArray());
        {
            rt::FileClaim later(dataPath());
            QCOMPARE(later.take(), Result::Refused);
            QVERIFY(later.holder().anyway);
        }
        QVERIFY(idOf(dir.filePath(Lock)) == lockFile);
        if (anywayKilled) {
            window.kill();
            QVERIFY(dir.exists(Lock));
        } else {
            QVERIFY(window.end());
            QVERIFY(!dir.exists(Lock));
        }
    }
    rt::FileClaim next(dataPath());
    QCOMPARE(next.take(), Result::Held);
    next.release();
    QVERIFY(!dir.exists(Lock));
    QCOMPARE(dir.read(Data), Glossary);
}

void TestFileClaim::anywayRunEndsBesideEditor()
{
    WorkDir dir;
    dir.write(Data, Glossary);
    OtherRun editor(asEditor);
    QVERIFY(editor.took());
    const QByteArray held = dir.read(Lock);
    QCOMPARE(rt::parseHolderLine(held).value_or(rt::ClaimHolder()).pid, editor.pid());
    {
        rt::FileClaim window(dataPath());
        QVERIFY(window.markPresence());
        window.release();
    }
    // The window's end leaves the editor's lock file and line.
    QCOMPARE(dir.read(Lock), held);
    rt::FileClaim later(dataPath());
    QCOMPARE(later.take(), Result::Refused);
    QVERIFY(later.holder().known);
    QCOMPARE(later.holder().pid, editor.pid());
    QVERIFY(editor.end());
    QVERIFY(!dir.exists(Lock));
}

void TestFileClaim::earlierVersionHolder()
{
    // A run of the earlier version locks the whole lock file: it keeps the
    // new version out and is named; a --trotzdem window beside it makes no
    // mark and removes nothing.
    WorkDir dir;
    OtherRun earlier(asEarlierVersion);
    QVERIFY(earlier.took());
    const QByteArray held = dir.read(Lock);
    {
        rt::FileClaim claim(dataPath());
        QCOMPARE(claim.take(), Result::Refused);
        QVERIFY(claim.holder().known);
        QCOMPARE(claim.holder().pid, earlier.pid());
        QCOMPARE(claim.holder().alive, claim.holder().since);
    }
    {
        rt::FileClaim window(dataPath());
        QVERIFY(!window.markPresence());
    }
    QCOMPARE(dir.read(Lock), held);
}

void TestFileClaim::staleLineBesideAnywayWindow()
{
    // The file is held elsewhere; the user's own lock file holds the line of
    // a killed run, and a --trotzdem window marks its presence there. Only
    // the editor's byte vouches for a line: the box names nobody.
    WorkDir dir;
    dir.write(Data, Glossary);
    const QByteArray stale = line(4242, ::geteuid(), now() - 60, QSysInfo::machineHostName(), now() - 30);
    plantLock(dir, stale);
    OtherRun window(anyway);
    QVERIFY(window.took());
    OtherRun holder(holdingTheFile);
    QVERIFY(holder.took());
    rt::FileClaim claim(dataPath());
    QCOMPARE(claim.take(), Result::Refused);
    QVERIFY(!claim.holder().known);
    QVERIFY(!claim.holder().anyway);
    QCOMPARE(dir.read(Lock), stale);
}

void TestFileClaim::presenceFileOfAnotherRun_data()
{
    QTest::addColumn<QString>("host"); // empty: this machine's
    QTest::addColumn<int>("aliveAgo"); // seconds; below zero in the future
    QTest::addColumn<bool>("otherUid"); // the line names a user the file does not belong to
    QTest::addColumn<bool>("runLives"); // its process is there (this machine's only)
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("keptAtEnd"); // still there after this run's orderly end

    QTest::newRow("another machine, refreshed just now") << OtherHost << 5 << false << true << true << true;
    QTest::newRow("another machine, its clock 100 s ahead") << OtherHost << -100 << false << true << true << true;
    QTest::newRow("another machine, silent for 130 s") << OtherHost << 130 << false << true << false << true;
    QTest::newRow("another machine, a user not the file's") << OtherHost << 5 << true << true << false << true;
    QTest::newRow("this machine, fresh, its run gone") << QString() << 5 << false << false << false << false;
    QTest::newRow("this machine, fresh, its run living") << QString() << 5 << false << true << false << true;
}

void TestFileClaim::presenceFileOfAnotherRun()
{
    // A --trotzdem window on another machine of a share marks its presence
    // only by a file of its own with its line, refreshed while it runs:
    // only a fresh one of another machine, in a file of the user it names,
    // keeps a start out. A run of this machine is seen by its lock; what a
    // gone one left, the next orderly end removes, and nobody else's.
    QFETCH(QString, host);
    QFETCH(int, aliveAgo);
    QFETCH(bool, otherUid);
    QFETCH(bool, runLives);
    QFETCH(bool, refused);
    QFETCH(bool, keptAtEnd);
    WorkDir dir;
    dir.write(Data, Glossary);
    qint64 pid = ::getppid();
    if (!runLives) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        QVERIFY(child > 0 && ::waitpid(child, nullptr, 0) == child);
        pid = child;
    }
    const QString machine = host.isEmpty() ? QSysInfo::machineHostName() : host;
    const uint uid = uint(::geteuid()) + (otherUid ? 1 : 0);
    const qint64 since = now() - 3600;
    const QString name = Lock + QLatin1Char('.') + (host.isEmpty() ? rt::runHost() : host) + QLatin1Char('.')
                         + QString::number(pid) + QLatin1Char('.') + QString::number(since);
    const QByteArray planted = line(pid, uid, since, machine, now() - aliveAgo);
    dir.write(name, planted);
    QVERIFY(QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner));

    rt::FileClaim claim(dataPath());
    const Result result = claim.take();
    QCOMPARE(result, refused ? Result::Refused : Result::Held);
    if (refused) {
        const rt::ClaimHolder &holder = claim.holder();
        QVERIFY(holder.anyway);
        QVERIFY(holder.known);
        QCOMPARE(holder.pid, pid);
        QCOMPARE(holder.host, OtherHost);
        QCOMPARE(holder.since.toSecsSinceEpoch(), since);
        QCOMPARE(holder.alive.toSecsSinceEpoch(), now() - aliveAgo);
        // The refused start leaves no lock file of its own behind.
        QVERIFY(!dir.exists(Lock));
    }
    claim.release();
    QCOMPARE(dir.exists(name), keptAtEnd);
    if (keptAtEnd)
        QCOMPARE(dir.read(name), planted);
    QVERIFY(!dir.exists(Lock));
    QCOMPARE(dir.read(Data), Glossary);
}

void TestFileClaim::presenceFileOnAShare()
{
    // A --trotzdem run leaves nothing new on a local file system, where its
    // lock on byte 1 is seen; on a FUSE folder, whose locks other mounts
    // and machines need not see, it keeps a presence file with its line,
    // refreshes it in place while the line is its own and removes it at its
    // end only then.
    WorkDir dir;
    dir.write(Data, Glossary);
    {
        rt::FileClaim local(dataPath());
        QVERIFY(local.markPresence());
        QVERIFY(!QFile::exists(rt::FileClaim::presenceFilePath(dataPath())));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({Data}));

    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (bindfs.isEmpty())
        QSKIP("bindfs is not installed (run.sh --with-tests installs it)");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        QSKIP("needs root: a FUSE mount (/dev/fuse is not the user's to open)");
    const QString source = dir.filePath(QStringLiteral("quelle"));
    const QString mounted = dir.filePath(QStringLiteral("freigabe"));
    QVERIFY(QDir().mkdir(source) && QDir().mkdir(mounted));
    QCOMPARE(QProcess::execute(bindfs, {source, mounted}), 0);
    const auto unmount = qScopeGuard([&mounted] {
        QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), mounted});
    });
    QVERIFY(!rt::onLocalFileSystem(mounted));
    const QString data = rt::realFilePath(mounted + QLatin1Char('/') + Data);
    const QString mark = rt::FileClaim::presenceFilePath(data);
    const QString seen = source + QLatin1Char('/') + QFileInfo(mark).fileName();
    const auto lineIn = [&seen] {
        QFile file(seen);
        return file.open(QIODevice::ReadOnly) ? rt::parseHolderLine(file.readAll()) : std::nullopt;
    };
    const auto plant = [&seen](const QByteArray &text) {
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(text) == text.size() && file.resize(text.size()));
    };
    {
        rt::FileClaim window(data);
        QVERIFY(window.markPresence());
        std::optional<rt::ClaimHolder> own = lineIn();
        QVERIFY(own && own->onThisMachineAsMe());
        QCOMPARE(own->pid, qint64(::getpid()));
        QCOMPARE(idOf(seen).mode, mode_t(0600));
        // A refresh writes the time of now into the same file.
        const FileId before = idOf(seen);
        plant(line(own->pid, own->uid, own->since.toSecsSinceEpoch(), own->host, now() - 50));
        QVERIFY(window.refresh());
        QVERIFY(lineIn()->alive.toSecsSinceEpoch() >= now() - 1);
        QVERIFY(idOf(seen) == before);
    }
    QVERIFY(!QFile::exists(seen));
    for (const bool refreshed : {true, false}) {
        // Once another's line stands in it, it is neither written nor
        // removed, whether a refresh met that line before the end or not.
        rt::FileClaim window(data);
        QVERIFY(window.markPresence());
        const QByteArray another = line(4242, ::geteuid(), now() - 60, OtherHost, now() - 5);
        plant(another);
        if (refreshed) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no longer holds this run's line")));
            QVERIFY(!window.refresh());
        }
        window.release();
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), another);
        QVERIFY(file.remove());
    }
}

QTEST_GUILESS_MAIN(TestFileClaim)

#include "test_file_claim.moc"
