// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// One editor per data file, without a session bus: a second claim on the
// same file, by whatever path, is refused with a message; another
// directory, or a lock left by a run that is gone, is no obstacle.

#include "scripted_dialogs.h"
#include "single_instance.h"
#include "work_dir.h"

#include <QLockFile>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Lock = QStringLiteral(".begriffe.txt.lock");
const QString AlreadyOpen =
    QStringLiteral("Die Datei begriffe.txt ist bereits in einem anderen Termika-Fenster geöffnet.");

// Claims the file of the current directory.
std::unique_ptr<rt::SingleInstance> claimHere(bool *claimed)
{
    auto instance = std::make_unique<rt::SingleInstance>(QStringLiteral("a:begriffe.txt"));
    *claimed = instance->claim(AlreadyOpen);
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
    void lockOfARunThatIsGone();
    void linkThatLoops();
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
    bool first = false;
    const auto holder = claimHere(&first);
    QVERIFY(first);
    // Named after the file's real name.
    const QString lock = QLatin1Char('.') + (fileName.isEmpty() ? QStringLiteral("begriffe.txt") : fileName) + ".lock";
    QVERIFY(dir.exists(lock));

    if (!link.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(link)).path()));
        QVERIFY(QFile::link(linkTo.replace(QLatin1String("<dir>"), dir.path()), dir.filePath(link)));
        QVERIFY(QDir(dir.path()).mkpath(secondDir));
    }
    QVERIFY(QDir::setCurrent(dir.filePath(secondDir)));
    bool second = true;
    const auto refused = claimHere(&second);
    QVERIFY(!second);
    QCOMPARE(refused->exitCode(), 1);
    QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>({box(AlreadyOpen)}));
    QCOMPARE(refused->serviceName(), holder->serviceName());
    // The refused start leaves the lock and the file alone.
    QVERIFY(dir.exists(lock));
    if (!fileName.isEmpty())
        QCOMPARE(dir.read(fileName), QByteArray("\"Haus\"\r\n\"Gebäude\"\r\n"));
}

void TestSingleInstance::otherDirectoryIsOtherGlossary()
{
    WorkDir one;
    ScriptedDialogs dialogs;
    bool claimed = false;
    const auto first = claimHere(&claimed);
    QVERIFY(claimed);
    {
        WorkDir two;
        const auto second = claimHere(&claimed);
        QVERIFY(claimed);
        QVERIFY(second->serviceName() != first->serviceName());
        QVERIFY(two.exists(Lock));
    }
    QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>());
    QVERIFY(one.exists(Lock));
}

void TestSingleInstance::lockOfARunThatIsGone()
{
    WorkDir dir;
    // A run that took the lock and was killed: its process is gone.
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(dir.filePath(Lock));
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = -1;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QCOMPARE(status, 0);
    QVERIFY(dir.exists(Lock));

    ScriptedDialogs dialogs;
    bool claimed = false;
    {
        const auto instance = claimHere(&claimed);
        QVERIFY(claimed);
        QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>());
        qint64 pid = 0;
        QVERIFY(QLockFile(dir.filePath(Lock)).getLockInfo(&pid, nullptr, nullptr));
        QCOMPARE(pid, qint64(::getpid()));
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
    bool claimed = false;
    const auto instance = claimHere(&claimed);
    QVERIFY(claimed);
    QVERIFY(dir.exists(Lock));
    QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>());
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
