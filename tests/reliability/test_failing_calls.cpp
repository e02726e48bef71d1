// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Saves whose system calls fail: the fault shim makes one write, fsync,
// close or rename of the save's temporary file fail, in a child process
// that runs the window. The user must be told the error number, the window
// must stay with its table and the old file byte for byte; a second end,
// with the call working again, must save.

#include "glossaries.h"
#include "runtime_error.h"
#include "save_child.h"

#include <QTest>

#include <unistd.h>

class TestFailingCalls : public QObject
{
    Q_OBJECT

private slots:
    void failingCall_data();
    void failingCall();
    void directorySyncFails();
};

void TestFailingCalls::failingCall_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("number");
    // A file with a second name is rewritten where it is; when that fails
    // part-way, the old contents are put back, and both names show them.
    QTest::addColumn<bool>("secondName");
    QTest::newRow("write fails with EIO") << "write"
                                          << "EIO" << rt::err::DeviceIoError << false;
    QTest::newRow("write fails with ENOSPC") << "write"
                                             << "ENOSPC" << rt::err::DiskFull << false;
    QTest::newRow("fsync fails with EIO") << "fsync"
                                          << "EIO" << rt::err::DeviceIoError << false;
    QTest::newRow("fsync fails with ENOSPC") << "fsync"
                                             << "ENOSPC" << rt::err::DiskFull << false;
    QTest::newRow("close fails with EIO") << "close"
                                          << "EIO" << rt::err::DeviceIoError << false;
    QTest::newRow("rename fails with EIO") << "rename"
                                           << "EIO" << rt::err::DeviceIoError << false;
    QTest::newRow("write fails with ENXIO, the device gone") << "write"
                                                             << "ENXIO" << rt::err::DiskNotReady << false;
    QTest::newRow("rewrite in place: write fails with ENOSPC") << "write"
                                                               << "ENOSPC" << rt::err::DiskFull << true;
    QTest::newRow("rewrite in place: fdatasync fails with EIO") << "fdatasync"
                                                                << "EIO" << rt::err::DeviceIoError << true;
    // The rename reports success, but the new file went where nobody sees
    // it: a save that cannot be seen again at the path is no save.
    QTest::newRow("rename lost on a disk mounted anew") << "rename"
                                                        << "lost" << rt::err::DiskNotReady << false;
}

void TestFailingCalls::failingCall()
{
    QFETCH(QString, call);
    QFETCH(QString, error);
    QFETCH(int, number);
    QFETCH(bool, secondName);

    WorkDir dir;
    dir.write(QStringLiteral("begriffe.txt"), oldFile());
    const QString second = QStringLiteral("zweiter-name.txt");
    if (secondName)
        QCOMPARE(::link(QFile::encodeName(dir.filePath(QStringLiteral("begriffe.txt"))).constData(),
                        QFile::encodeName(dir.filePath(second)).constData()),
                 0);
    SaveChild child;
    child.term = addedRecord().first;
    child.text = addedRecord().second;
    child.attempts = 2;
    child.fault = {{QStringLiteral("TERMIKA_FAULT_CALL"), call}, {QStringLiteral("TERMIKA_FAULT_ACTION"), error}};
    if (secondName)
        child.fault.insert(QStringLiteral("TERMIKA_FAULT_MATCH"), QStringLiteral("/begriffe.txt"));
    QVERIFY(child.run(dir.path()));
    QVERIFY2(!child.crashed && child.exitCode == 0, child.output.constData());
    QCOMPARE(child.report.size(), 2);

    const SaveChild::Attempt &failed = child.report.at(0);
    QCOMPARE(failed.shown, QStringList({saveQuestion.text, saveFailure(number)}));
    QVERIFY(!failed.unloaded);
    QVERIFY(failed.visible);
    QCOMPARE(failed.list, newList());
    QCOMPARE(failed.file, oldFile());

    const SaveChild::Attempt &saved = child.report.at(1);
    QCOMPARE(saved.shown, QStringList({saveQuestion.text}));
    QVERIFY(saved.unloaded);
    QCOMPARE(saved.file, newFile());
    QCOMPARE(dir.read(QStringLiteral("begriffe.txt")), newFile());
    if (secondName)
        QCOMPARE(dir.read(second), newFile());
    QCOMPARE(strayTemporaries(dir.path()), QStringList());
}

void TestFailingCalls::directorySyncFails()
{
    // The new file is in place once the rename is done; a directory that
    // cannot be synced afterwards does not make the save a failure.
    WorkDir dir;
    dir.write(QStringLiteral("begriffe.txt"), oldFile());
    SaveChild child;
    child.term = addedRecord().first;
    child.text = addedRecord().second;
    child.fault = {{QStringLiteral("TERMIKA_FAULT_CALL"), QStringLiteral("fsync")},
                   {QStringLiteral("TERMIKA_FAULT_ACTION"), QStringLiteral("EIO")},
                   {QStringLiteral("TERMIKA_FAULT_MATCH"), QDir(dir.path()).dirName()},
                   // The first sync of the directory follows the copy of the
                   // unsaved changes, the second the save.
                   {QStringLiteral("TERMIKA_FAULT_NTH"), QStringLiteral("2")}};
    QVERIFY(child.run(dir.path()));
    QVERIFY2(!child.crashed && child.exitCode == 0, child.output.constData());
    QCOMPARE(child.report.size(), 1);
    QCOMPARE(child.report.at(0).shown, QStringList({saveQuestion.text}));
    QVERIFY(child.report.at(0).unloaded);
    QCOMPARE(dir.read(QStringLiteral("begriffe.txt")), newFile());
}

QTEST_MAIN(TestFailingCalls)
#include "test_failing_calls.moc"
