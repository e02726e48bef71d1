// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Saves onto file systems that refuse them: full, or mounted read-only.
// The old file must stay byte for byte, the user must be told, and the
// window must stay with its table so that a second end saves once the
// cause is mended.

#include "command_button.h"
#include "glossaries.h"
#include "runtime_error.h"
#include "scratch_disk.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestMountedFaults : public QObject
{
    Q_OBJECT

private slots:
    void fullFileSystem();
    void readOnlyDirectory_data();
    void readOnlyDirectory();

private:
    // Writes the old glossary into dir, starts the window there and adds
    // the new record; then ends with OK, expecting the save to fail.
    void failingEnd(WindowFixture &f, const QString &dir, int number);
    // Ends again with OK, expecting the save to succeed now.
    void succeedingEnd(WindowFixture &f, const QString &dir);
};

void TestMountedFaults::failingEnd(WindowFixture &f, const QString &dir, int number)
{
    f.dialogs.answer({rt::AnswerOk});
    f.click(f.w().cmdEnde);
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>({saveQuestion, box(saveFailure(number))}));
    QVERIFY(!f.w().isUnloaded());
    QVERIFY(f.w().isVisible());
    QCOMPARE(f.listTexts(), newList());
    QCOMPARE(f.w().tabelle.anzahl, std::int16_t(4));
    QFile file(dir + QStringLiteral("/begriffe.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), oldFile());
    QCOMPARE(strayTemporaries(dir), QStringList());
}

void TestMountedFaults::succeedingEnd(WindowFixture &f, const QString &dir)
{
    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerOk});
    f.click(f.w().cmdEnde);
    QCOMPARE(f.dialogs.texts(), QStringList({saveQuestion.text}));
    QVERIFY(f.w().isUnloaded());
    QFile file(dir + QStringLiteral("/begriffe.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), newFile());
    QCOMPARE(strayTemporaries(dir), QStringList());
}

namespace {

void startWithOldGlossary(WindowFixture &f, const QString &dir)
{
    QVERIFY(QDir::setCurrent(dir));
    f.start(std::nullopt);
    QVERIFY(!f.w().isUnloaded());
    QCOMPARE(f.listTexts().size(), 3);
    f.addEntry(addedRecord().first, addedRecord().second);
    QCOMPARE(f.listTexts(), newList());
    f.dialogs.clear();
}

void writeOldGlossary(const QString &dir)
{
    QFile file(dir + QStringLiteral("/begriffe.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(oldFile()), oldFile().size());
}

} // namespace

void TestMountedFaults::fullFileSystem()
{
    WindowFixture f;
    QString why;
    const auto disk = ScratchDisk::tmpfs(f.dir.filePath(QStringLiteral("disk")), "size=64k,mode=0755", &why);
    if (!disk)
        SCRATCH_DISK_MISSING(QStringLiteral("full file system not tested, ") + why);
    writeOldGlossary(disk->path());

    QVERIFY2(disk->fill(QStringLiteral("ballast")), "the small disk did not fill up");

    startWithOldGlossary(f, disk->path());
    failingEnd(f, disk->path(), rt::err::DiskFull);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(QFile::remove(disk->filePath(QStringLiteral("ballast"))));
    succeedingEnd(f, disk->path());
}

void TestMountedFaults::readOnlyDirectory_data()
{
    QTest::addColumn<bool>("bind");
    QTest::newRow("read-only bind mount of a directory") << true;
    QTest::newRow("read-only tmpfs") << false;
}

void TestMountedFaults::readOnlyDirectory()
{
    QFETCH(bool, bind);
    WindowFixture f;
    QString why;
    std::unique_ptr<ScratchDisk> mount;
    if (bind) {
        const QString source = f.dir.filePath(QStringLiteral("source"));
        QVERIFY(QDir().mkpath(source));
        writeOldGlossary(source);
        mount = ScratchDisk::bind(source, f.dir.filePath(QStringLiteral("disk")), &why);
    } else {
        mount = ScratchDisk::tmpfs(f.dir.filePath(QStringLiteral("disk")), "size=64k,mode=0755", &why);
        if (mount)
            writeOldGlossary(mount->path());
    }
    if (!mount)
        SCRATCH_DISK_MISSING(QStringLiteral("read-only directory not tested, ") + why);
    QVERIFY2(mount->setReadOnly(true, &why), qPrintable(why));

    startWithOldGlossary(f, mount->path());
    failingEnd(f, mount->path(), rt::err::PermissionDenied);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(mount->setReadOnly(false, &why), qPrintable(why));
    succeedingEnd(f, mount->path());
}

QTEST_MAIN(TestMountedFaults)
#include "test_mounted_faults.moc"
