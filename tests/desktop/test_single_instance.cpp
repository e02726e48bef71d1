// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// One editor per data file, without a session bus: a second claim on the
// same file, by whatever path, is refused; another directory, or a lock file
// left by a run that is gone, whatever it holds, is no obstacle.

#include "companion_file.h"
#include "drive_path.h"
#include "scripted_dialogs.h"
#include "single_instance.h"
#include "work_dir.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Lock = QStringLiteral(".begriffe.txt.lock");
using Result = rt::FileClaim::Result;

// Claims the file of the current directory.
std::unique_ptr<desktop::SingleInstance> claimHere(Result *result)
{
    auto instance = std::make_unique<desktop::SingleInstance>(rt::resolveDrivePath(QStringLiteral("a:begriffe.txt")));
    *result = instance->claim();
    return instance;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondClaimRefused_data();
    void secondClaimRefused();
    void otherDirectoryIsOtherGlossary();
    void lockOfARunThatIsGone_data();
    void lockOfARunThatIsGone();
    void linkThatLoops();
    void saysWhenNotOnTheBus();
    void lineRefreshedWhileHeld();
    void stateNamesByAnyChain_data();
    void stateNamesByAnyChain();
};

void TestSingleInstance::secondClaimRefused_data()
{
    QTest::addColumn<QString>("fileName"); // begriffe.txt as it is on the disk
    QTest::addColumn<QString>("secondDir"); // where the second start runs
    QTest::addColumn<QString>("link"); // a link made there first, if any
    QTest::addColumn<QString>("linkTo");

    QTest::newRow("same directory") << "begriffe.txt"
                                    << "."
                                    << ""
                                    << "";
    QTest::newRow("file not yet made") << ""
                                       << "."
                                       << ""
                                       << "";
    QTest::newRow("name in capitals") << "BEGRIFFE.TXT"
                                      << "."
                                      << ""
                                      << "";
    QTest::newRow("through a link to the directory") << "begriffe.txt"
                                                     << "weg/zur/liste"
                                                     << "weg/zur/liste"
                                                     << "<dir>";
    QTest::newRow("through a link to the file") << "begriffe.txt"
                                                << "anderswo"
                                                << "anderswo/begriffe.txt"
                                                << "<dir>/begriffe.txt";
}

void TestSingleInstance::secondClaimRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QString, secondDir);
    QFETCH(QString, link);
    QFETCH(QString, linkTo);
    WorkDir dir;
    if (!fileName.isEmpty())
        dir.write(fileName, "\"Haus\"\r\n\"Gebäude\"\r\n");
    ScriptedDialogs dialogs;
    Result first = Result::Refused;
    const auto holder = claimHere(&first);
    QCOMPARE(first, Result::Held);
    // Named after the file's real name.
    const QString lock = QLatin1Char('.') + (fileName.isEmpty() ? QStringLiteral("begriffe.txt") : fileName) + ".lock";
    QVERIFY(dir.exists(lock));

    if (!link.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(link)).path()));
        QVERIFY(QFile::link(linkTo.replace(QLatin1String("<dir>"), dir.path()), dir.filePath(link)));
        QVERIFY(QDir(dir.path()).mkpath(secondDir));
    }
    QVERIFY(QDir::setCurrent(dir.filePath(secondDir)));
    Result second = Result::Held;
    const auto refused = claimHere(&second);
    QCOMPARE(second, Result::Refused);
    QVERIFY(!refused->bringOtherRunToFront());
    QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>());
    QCOMPARE(refused->serviceName(), holder->serviceName());
    // The holder says who it is, for the message of the refused start.
    QVERIFY(refused->holder().known);
    QCOMPARE(refused->holder().pid, qint64(::getpid()));
    QVERIFY(refused->holder().onThisMachineAsMe());
    // The refused start leaves the lock and the file alone.
    QVERIFY(dir.exists(lock));
    if (!fileName.isEmpty())
        QCOMPARE(dir.read(fileName), QByteArray("\"Haus\"\r\n\"Gebäude\"\r\n"));
}

void TestSingleInstance::otherDirectoryIsOtherGlossary()
{
    WorkDir one;
    ScriptedDialogs dialogs;
    Result claimed = Result::Refused;
    const auto first = claimHere(&claimed);
    QCOMPARE(claimed, Result::Held);
    {
        WorkDir two;
        const auto second = claimHere(&claimed);
        QCOMPARE(claimed, Result::Held);
        QVERIFY(second->serviceName() != first->serviceName());
        QVERIFY(two.exists(Lock));
    }
    QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>());
    QVERIFY(one.exists(Lock));
}

void TestSingleInstance::lockOfARunThatIsGone_data()
{
    // What a run that was killed, or a power cut, leaves in the lock file.
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("childClaims");

    QTest::newRow("killed run, no file yet") << QByteArray() << false << true;
    QTest::newRow("killed run beside its file") << QByteArray() << true << true;
    QTest::newRow("empty lock file") << QByteArray() << true << false;
    QTest::newRow("one byte") << QByteArray("1") << true << false;
    QTest::newRow("cut line") << QByteArray("12345 0 17") << true << false;
    QTest::newRow("garbage") << QByteArray("\xff\x00\x01 kein Inhalt\n\n") << false << false;
    QTest::newRow("pid of this very run") << QByteArray::number(qint64(::getpid())) + " 0 1 localhost\n"
                                          << true << false;
}

void TestSingleInstance::lockOfARunThatIsGone()
{
    QFETCH(QByteArray, left);
    QFETCH(bool, withFile);
    QFETCH(bool, childClaims);
    WorkDir dir;
    if (withFile)
        dir.write(QStringLiteral("begriffe.txt"), "\"Haus\"\r\n\"Gebäude\"\r\n");
    if (childClaims) {
        // A run that took the lock and was killed: its process is gone.
        const pid_t child = ::fork();
        if (child == 0) {
            Result result = Result::Refused;
            const auto instance = claimHere(&result);
            ::_exit(result == Result::Held ? 0 : 1);
        }
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(status, 0);
    } else {
        dir.write(Lock, left);
        QVERIFY(QFile::setPermissions(dir.filePath(Lock), QFile::ReadOwner | QFile::WriteOwner));
    }
    QVERIFY(dir.exists(Lock));

    ScriptedDialogs dialogs;
    Result claimed = Result::Refused;
    {
        const auto instance = claimHere(&claimed);
        QCOMPARE(claimed, Result::Held);
        QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>());
        QVERIFY(dir.read(Lock).startsWith(QByteArray::number(qint64(::getpid())) + ' '));
    }
    // An orderly end takes the lock away.
    QVERIFY(!dir.exists(Lock));
}

void TestSingleInstance::linkThatLoops()
{
    // No file can be read there; the start still takes the lock and leaves
    // the message to the loader.
    WorkDir dir;
    QVERIFY(QFile::link(QStringLiteral("begriffe.txt"), dir.filePath(QStringLiteral("begriffe.txt"))));
    ScriptedDialogs dialogs;
    Result claimed = Result::Refused;
    const auto instance = claimHere(&claimed);
    QCOMPARE(claimed, Result::Held);
    QVERIFY(dir.exists(Lock));
    QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>());
}

void TestSingleInstance::saysWhenNotOnTheBus()
{
    // A run that holds the file but cannot offer itself on the bus says so:
    // a second start will tell the user the file is open instead of
    // bringing this window up.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/termika-bus");
    WorkDir dir;
    Result claimed = Result::Refused;
    const auto instance = claimHere(&claimed);
    QCOMPARE(claimed, Result::Held);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^no session bus: a second start on .* cannot bring")));
    instance->offerOnBus();
}

void TestSingleInstance::lineRefreshedWhileHeld()
{
    // The holder's sign of life for other machines: its line written anew
    // while it runs, in the same file, until another's line stands there.
    qputenv("TERMIKA_LOCK_REFRESH_MS", "50");
    const auto unset = qScopeGuard([] { qunsetenv("TERMIKA_LOCK_REFRESH_MS"); });
    WorkDir dir;
    Result claimed = Result::Refused;
    const auto instance = claimHere(&claimed);
    QCOMPARE(claimed, Result::Held);
    const rt::ClaimHolder own = rt::parseHolderLine(dir.read(Lock)).value_or(rt::ClaimHolder());
    QVERIFY(own.known);
    const auto inode = [&dir] {
        struct stat st = {};
        return ::stat(QFile::encodeName(dir.filePath(Lock)).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    const qint64 longAgo = QDateTime::currentSecsSinceEpoch() - 600;
    QFile file(dir.filePath(Lock));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.write(QByteArray::number(own.pid) + ' ' + QByteArray::number(own.uid) + ' '
                       + QByteArray::number(own.since.toSecsSinceEpoch()) + ' ' + own.host.toUtf8() + ' '
                       + QByteArray::number(longAgo) + '\n')
            > 0);
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(rt::parseHolderLine(dir.read(Lock)).value_or(rt::ClaimHolder()).alive.toSecsSinceEpoch()
                                 > longAgo + 500,
                             10000);
    QCOMPARE(inode(), before);

    // Another machine's line now: the timer writes no more.
    const QByteArray theirs = "77 " + QByteArray::number(own.uid) + " 1 rechner-b 1\n";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no longer holds this run's line")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(theirs) > 0);
    file.close();
    QTest::qWait(500);
    QCOMPARE(dir.read(Lock), theirs);
    QCOMPARE(inode(), before);
}

void TestSingleInstance::stateNamesByAnyChain_data()
{
    QTest::addColumn<QString>("path"); // the way to the file, <dir> for the work directory
    QTest::addColumn<QString>("link"); // a link made first, if any
    QTest::addColumn<QString>("linkTo");

    QTest::newRow("the path itself") << "<dir>/liste/begriffe.txt"
                                     << ""
                                     << "";
    QTest::newRow("with . and ..") << "<dir>/liste/./../liste/begriffe.txt"
                                   << ""
                                   << "";
    QTest::newRow("a link to the folder") << "<dir>/weg/begriffe.txt"
                                          << ""
                                          << "";
    QTest::newRow("a relative link to the file") << "<dir>/begriffe.txt"
                                                 << "begriffe.txt"
                                                 << "liste/begriffe.txt";
    QTest::newRow("a link to a link to the folder") << "<dir>/weiter/begriffe.txt"
                                                    << "weiter"
                                                    << "weg";
}

void TestSingleInstance::stateNamesByAnyChain()
{
    // The files that wait in the state directory are named after the file,
    // whichever chain of links reached it.
    QFETCH(QString, path);
    QFETCH(QString, link);
    QFETCH(QString, linkTo);
    WorkDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("liste")));
    dir.write(QStringLiteral("liste/begriffe.txt"), "\"Haus\"\r\n\"Gebäude\"\r\n");
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("liste")), dir.filePath(QStringLiteral("weg"))));
    // Relative, as the user's own links often are.
    if (!link.isEmpty())
        QCOMPARE(::symlink(QFile::encodeName(linkTo).constData(), QFile::encodeName(dir.filePath(link)).constData()),
                 0);
    const QString real = rt::realFilePath(path.replace(QLatin1String("<dir>"), dir.path()));
    const QString canonical = QFileInfo(dir.filePath(QStringLiteral("liste/begriffe.txt"))).canonicalFilePath();
    QCOMPARE(real, canonical);
    for (const QString &suffix : {QStringLiteral("lock"), QStringLiteral("ungespeichert"), QStringLiteral("alt")})
        QCOMPARE(rt::stateFile(real, suffix), rt::stateFile(canonical, suffix));
}

int main(int argc, char *argv[])
{
    // No session bus: nobody can be asked to come to the front.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("io.github.termika.Termika"));
    rt::setApplicationTitle(QStringLiteral("Termika"));
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_single_instance.moc"
