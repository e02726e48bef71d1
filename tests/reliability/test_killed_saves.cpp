// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Saves cut short by SIGKILL at each point of the save path, round after
// round in the same directory: afterwards begriffe.txt is the old file or
// the new one, whole, and the next start loads exactly that, whatever
// temporary files the killed saves left behind.
//
// The window leaves those leftovers (.begriffe.txt.termika-XXXXXX) alone: only the
// program's start removes them, once it holds the file's lock. The loader
// opens begriffe.txt alone, so they never pass for data. The killed run's
// changes wait in the copy of unsaved changes, which the next start offers.

#include "glossaries.h"
#include "save_child.h"

#include "companion_file.h"
#include "recovery_copy.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestKilledSaves : public QObject
{
    Q_OBJECT

private slots:
    // The program's own files carry the name the program gives itself.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("termika")); }
    void killedSave_data();
    void killedSave();
    void killedRewriteInPlace_data();
    void killedRewriteInPlace();
};

namespace {

enum class Leftover { Empty, Part, Whole, None };

constexpr int Rounds = 3;

} // namespace

Q_DECLARE_METATYPE(Leftover)

void TestKilledSaves::killedSave_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<Leftover>("leftover");
    QTest::newRow("before writing") << "write"
                                    << "kill-before" << false << Leftover::Empty;
    QTest::newRow("mid-write") << "write"
                               << "kill-mid" << false << Leftover::Part;
    QTest::newRow("after the flush") << "fsync"
                                     << "kill-after" << false << Leftover::Whole;
    QTest::newRow("after closing") << "close"
                                   << "kill-after" << false << Leftover::Whole;
    QTest::newRow("before the rename") << "rename"
                                       << "kill-before" << false << Leftover::Whole;
    QTest::newRow("after the rename") << "rename"
                                      << "kill-after" << true << Leftover::None;
}

void TestKilledSaves::killedSave()
{
    QFETCH(QString, call);
    QFETCH(QString, action);
    QFETCH(bool, replaced);
    QFETCH(Leftover, leftover);

    WorkDir dir;
    auto records = oldRecords();
    dir.write(QStringLiteral("begriffe.txt"), fileOf(records));

    for (int round = 1; round <= Rounds; ++round) {
        const QStringList leftBefore = strayTemporaries(dir.path());
        SaveChild child;
        child.term = QStringLiteral("Runde %1").arg(round);
        child.text = QStringLiteral("Versuch Nr. %1 – gekillt").arg(round);
        child.fault = {{QStringLiteral("TERMIKA_FAULT_CALL"), call}, {QStringLiteral("TERMIKA_FAULT_ACTION"), action}};
        QVERIFY(child.run(dir.path()));
        QVERIFY2(child.crashed && child.exitCode == SIGKILL, child.output.constData());
        QVERIFY(child.report.isEmpty());

        const auto attempted = records + QList<QPair<QString, QString>>{{child.term, child.text}};
        if (replaced)
            records = attempted;
        QCOMPARE(dir.read(QStringLiteral("begriffe.txt")), fileOf(records));

        QStringList left = strayTemporaries(dir.path());
        for (const QString &old : leftBefore)
            QVERIFY(left.removeOne(old));
        if (leftover == Leftover::None) {
            QCOMPARE(left, QStringList());
        } else {
            QCOMPARE(left.size(), 1);
            const QByteArray stray = dir.read(left.first());
            const QByteArray whole = fileOf(attempted);
            switch (leftover) {
            case Leftover::Empty:
                QCOMPARE(stray, QByteArray());
                break;
            case Leftover::Part:
                QCOMPARE(stray, whole.left(whole.size() / 2));
                break;
            default:
                QCOMPARE(stray, whole);
            }
        }

        // The next start, declining the killed run's unsaved changes:
        // exactly the records of begriffe.txt.
        WindowFixture next;
        QVERIFY(QDir::setCurrent(dir.path()));
        next.dialogs.answer({rt::AnswerNo});
        // A save that got as far as the rename made begriffe.txt newer than
        // the copy. The file system's clock ticks coarsely, so the times
        // are set apart by hand: an old file half an hour before the copy.
        const QStringList copies =
            QDir(dir.path()).entryList({QStringLiteral(".begriffe.txt.ungespeichert.*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(copies.size(), 1);
        QVERIFY(setModified(dir.filePath(copies.first()), copyWritten));
        if (!replaced)
            QVERIFY(setModified(dir.filePath(QStringLiteral("begriffe.txt")), copyWritten.addSecs(-1800)));
        const QString question = restoreQuestion(replaced).text;
        next.start(std::nullopt);
        QVERIFY(!next.w().isUnloaded());
        QCOMPARE(next.dialogs.texts(), QStringList({question}));
        QCOMPARE(int(next.w().tabelle.anzahl), records.size());
        for (int k = 0; k < records.size(); ++k)
            QCOMPARE(next.w().tabelle.daten(std::int16_t(k + 1)).begriff.text().trimmed(), records.at(k).first);
    }

    // A save that is let through still works beside the leftovers, and
    // leaves them alone.
    const QStringList leftovers = strayTemporaries(dir.path());
    QCOMPARE(leftovers.size(), replaced ? 0 : Rounds);
    SaveChild finish;
    QVERIFY(finish.run(dir.path()));
    QVERIFY2(!finish.crashed && finish.exitCode == 0, finish.output.constData());
    QCOMPARE(finish.report.size(), 1);
    QVERIFY(finish.report.first().unloaded);
    records.append({finish.term, finish.text});
    QCOMPARE(dir.read(QStringLiteral("begriffe.txt")), fileOf(records));
    QCOMPARE(strayTemporaries(dir.path()), leftovers);
}

void TestKilledSaves::killedRewriteInPlace_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("done"); // the new contents were synced

    QTest::newRow("mid-write") << "write"
                               << "kill-mid" << false;
    QTest::newRow("after the flush, before the copies went") << "fdatasync"
                                                             << "kill-after" << true;
}

void TestKilledSaves::killedRewriteInPlace()
{
    // A file with a second name is rewritten where it is; a run killed in
    // the middle leaves it torn, and the next start puts the old contents
    // back from the state directory. Killed once the new contents were
    // synced, it leaves them, and the start keeps them.
    QFETCH(QString, call);
    QFETCH(QString, action);
    QFETCH(bool, done);
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    // An empty glossary, so that half the new contents tear the file.
    WorkDir dir;
    dir.write(QStringLiteral("begriffe.txt"), QByteArray());
    const QString second = QStringLiteral("zweiter-name.txt");
    QCOMPARE(::link(QFile::encodeName(dir.filePath(QStringLiteral("begriffe.txt"))).constData(),
                    QFile::encodeName(dir.filePath(second)).constData()),
             0);
    SaveChild child;
    child.term = addedRecord().first;
    child.text = addedRecord().second;
    child.fault = {{QStringLiteral("TERMIKA_FAULT_CALL"), call},
                   {QStringLiteral("TERMIKA_FAULT_ACTION"), action},
                   {QStringLiteral("TERMIKA_FAULT_MATCH"), QStringLiteral("/begriffe.txt")}};
    QVERIFY(child.run(dir.path()));
    QVERIFY2(child.crashed && child.exitCode == SIGKILL, child.output.constData());
    const QString real = rt::realFilePath(dir.filePath(QStringLiteral("begriffe.txt")));
    const QString old = rt::stateFile(real, QStringLiteral("alt"));
    QVERIFY(QFileInfo::exists(old));
    const QByteArray added = fileOf({addedRecord()});
    QCOMPARE(dir.read(QStringLiteral("begriffe.txt")), done ? added : added.left(added.size() / 2));

    QVERIFY(QDir::setCurrent(dir.path()));
    removeLeftovers();
    const QByteArray expected = done ? added : QByteArray();
    QCOMPARE(dir.read(QStringLiteral("begriffe.txt")), expected);
    QCOMPARE(dir.read(second), expected);
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(!QFileInfo::exists(rt::stateFile(real, QStringLiteral("neu"))));
    qunsetenv("XDG_STATE_HOME");
}

QTEST_MAIN(TestKilledSaves)
#include "test_killed_saves.moc"
