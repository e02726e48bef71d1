// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The copy of unsaved changes: written the moment a change is confirmed,
// gone after every orderly end, and offered by the next start when a run
// did not end in order.

#include "window_fixture.h"

#include "command_button.h"
#include "scratch_disk.h"
#include "text_box.h"

#include <QDateTime>
#include <QDir>
#include <QTest>

using Shown = ScriptedDialogs::Shown;

namespace {

// The name under which the tests plant a copy from an earlier run. For the copy the running window
// writes, they ask ownCopyName() instead. The leading dot hides the file on Unix-like systems, so
// a folder listing has to ask for hidden files.
const QString Copy = QStringLiteral(".begriffe.txt.ungespeichert");

enum class Change { Add, Edit, Delete };

} // namespace

// Needed for Change to serve as a test data column, and placed outside the unnamed namespace
// because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Change)

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void copyAtConfirmation_data();
    void copyAtConfirmation();
    void noCopyWithoutChange_data();
    void noCopyWithoutChange();
    void orderlyEndRemovesCopy_data();
    void orderlyEndRemovesCopy();
    void restoreAtStart_data();
    void restoreAtStart();
    void damagedCopy_data();
    void damagedCopy();
    void everyDamagedCopyKept_data();
    void everyDamagedCopyKept();
};

// Each row pairs a change with the records the copy should then hold. They stand in file order,
// not in the sorted order of the list: the added record comes last, the changed one keeps its
// place between Zebra and Maus.
void TestRecovery::copyAtConfirmation_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Records>("table");
    QTest::newRow("added") << Change::Add << (threeRecords() << QPair<QString, QString>{"Haus", "Gebäude"});
    QTest::newRow("changed") << Change::Edit
                             << Records({{"Zebra", "gestreift"}, {"Apfel", "Kernobst"}, {"Maus", "Nagetier"}});
    QTest::newRow("deleted") << Change::Delete << Records({{"Zebra", "gestreift"}, {"Maus", "Nagetier"}});
}

void TestRecovery::copyAtConfirmation()
{
    QFETCH(Change, change);
    QFETCH(Records, table);
    WindowFixture f;
    f.start(threeRecordsFile());
    QByteArray copyWhileConfirmed;
    // The callback runs while a box is showing, so it reads the copy as it is at that moment and
    // not after the box has closed.
    f.dialogs.whileShown([&](const Shown &shown) {
        // Both confirmations contain "wurde". Boxes without the word, such as the question before
        // a deletion, are passed over.
        if (shown.text.contains(QLatin1String("wurde")))
            copyWhileConfirmed = f.dir.read(ownCopyName());
    });
    switch (change) {
    case Change::Add:
        f.addEntry(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
        break;
    case Change::Edit:
        f.clickOption(1);
        f.doubleClickEntry(QStringLiteral("Apfel"));
        // The box has to be emptied first, since typing would otherwise add to the old, padded
        // explanation. The change stops being pending and is pending again with the first new
        // letter.
        f.erase(f.w().txtErklaerung);
        f.type(f.w().txtErklaerung, QStringLiteral("Kernobst"));
        // With a change pending, this button carries it out and doesn't end the run.
        f.click(f.w().cmdEnde);
        break;
    case Change::Delete:
        f.clickOption(2);
        f.doubleClickEntry(QStringLiteral("Apfel"));
        // Queued before the click, because the question comes up while the click is being handled.
        f.dialogs.answer({rt::AnswerYes});
        f.click(f.w().cmdEnde);
        break;
    }
    // The user reads "wurde übernommen" or "wurde gelöscht" only once the
    // copy holds the change.
    QCOMPARE(copyWhileConfirmed, fileOf(table));
    // The copy is still there once the box has closed, while begriffe.txt keeps its old bytes:
    // confirming a change doesn't save it.
    QCOMPARE(f.dir.read(ownCopyName()), fileOf(table));
    QCOMPARE(f.fileBytes(), threeRecordsFile());
}

// The two columns choose the branch: deleteDeclined goes first, then a non-empty term is added as
// a duplicate, and with neither set an entry is typed but not confirmed.
void TestRecovery::noCopyWithoutChange_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("deleteDeclined");
    QTest::newRow("entry pending, not taken over") << QString() << false;
    QTest::newRow("term already in the list") << QStringLiteral("Maus") << false;
    QTest::newRow("deletion declined") << QString() << true;
}

void TestRecovery::noCopyWithoutChange()
{
    QFETCH(QString, term);
    QFETCH(bool, deleteDeclined);
    WindowFixture f;
    f.start(threeRecordsFile());
    if (deleteDeclined) {
        f.clickOption(2);
        f.doubleClickEntry(QStringLiteral("Maus"));
        f.dialogs.answer({rt::AnswerNo});
        f.click(f.w().cmdEnde);
    } else if (!term.isEmpty()) {
        // "Maus" is already one of the three records, so the addition is refused with a message
        // and the table stays as it was.
        f.addEntry(term, QStringLiteral("noch einmal"));
        QCOMPARE(f.dialogs.texts(), QStringList({"Der Begriff befindet sich bereits in der Liste!"}));
    } else {
        f.type(f.w().txtBegriff, QStringLiteral("Haus"));
        f.type(f.w().txtErklaerung, QStringLiteral("Gebäude"));
    }
    QVERIFY(!f.dir.exists(ownCopyName()));
}

void TestRecovery::orderlyEndRemovesCopy_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("throughFrame");
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved with OK") << int(rt::AnswerOk) << false << true;
    QTest::newRow("Abbrechen to the save question") << int(rt::AnswerCancel) << false << false;
    QTest::newRow("closed through the frame, Abbrechen") << int(rt::AnswerCancel) << true << false;
}

void TestRecovery::orderlyEndRemovesCopy()
{
    QFETCH(int, answer);
    QFETCH(bool, throughFrame);
    QFETCH(bool, saved);
    WindowFixture f;
    f.start(threeRecordsFile());
    f.addEntry(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
    // Makes sure there is a copy to remove; without this the check at the end could pass for the
    // wrong reason.
    QVERIFY(f.dir.exists(ownCopyName()));
    // Drops the confirmation of the added entry, so that the list compared below holds just the
    // save question.
    f.dialogs.clear();
    f.dialogs.answer({answer});
    if (throughFrame)
        f.w().close();
    else
        f.click(f.w().cmdEnde);
    QCOMPARE(f.dialogs.texts(), QStringList({saveQuestion.text}));
    QVERIFY(f.w().isUnloaded());
    QVERIFY(!f.dir.exists(ownCopyName()));
    QCOMPARE(f.fileBytes(),
             saved ? fileOf(threeRecords() << QPair<QString, QString>{"Haus", "Gebäude"}) : threeRecordsFile());
}

// Crosses the two answers with begriffe.txt being there or not, since refusing the copy leads to
// different starts: the file's records or the notice that no file exists yet.
void TestRecovery::restoreAtStart_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<int>("answer");
    QTest::newRow("Ja") << true << int(rt::AnswerYes);
    QTest::newRow("Nein") << true << int(rt::AnswerNo);
    QTest::newRow("Ja, begriffe.txt not yet made") << false << int(rt::AnswerYes);
    QTest::newRow("Nein, begriffe.txt not yet made") << false << int(rt::AnswerNo);
}

void TestRecovery::restoreAtStart()
{
    QFETCH(bool, withFile);
    QFETCH(int, answer);
    const bool restore = answer == rt::AnswerYes;
    // Differs from the records in begriffe.txt, so the list shows which of the two sources was
    // loaded.
    const Records unsaved = {{"Maus", "Nagetier"}, {"Öl", "Schmierstoff"}};
    WindowFixture f;
    f.dir.write(Copy, fileOf(unsaved));
    // Written long before begriffe.txt: the question says when, and so.
    QVERIFY(setModified(f.dir.filePath(Copy), copyWritten));
    QList<Shown> expected{restoreQuestion(withFile)};
    f.dialogs.answer({answer});
    // std::nullopt starts the window without begriffe.txt, which is not the same as starting with
    // an empty file.
    f.start(withFile ? std::optional<QByteArray>(threeRecordsFile()) : std::nullopt);

    if (!restore && !withFile)
        expected << beepSound() << box(QStringLiteral("Es ist noch keine Datei angelegt worden"));
    QCOMPARE(f.dialogs.shown, expected);
    QVERIFY(!f.w().isUnloaded());
    // After Ja the copy stays, so the changes would outlast another run that didn't end in order.
    // After Nein it is gone at once.
    QCOMPARE(f.dir.exists(Copy), restore);
    // List entries are padded to 20 characters and sorted, so Zebra, first in the file, comes last
    // here.
    const QStringList restoredList{"Maus                ", "Öl                  "};
    const QStringList fileList{"Apfel               ", "Maus                ", "Zebra               "};
    QCOMPARE(f.listTexts(), restore ? restoredList : withFile ? fileList : QStringList());
    // Restored records count as changed, which is what brings up the save question at the end.
    // Records read from begriffe.txt do not.
    QCOMPARE(f.w().geaendert, restore ? rt::True : rt::False);
    QCOMPARE(f.fileBytes(), withFile ? threeRecordsFile() : QByteArray());

    // The restored changes are offered for saving like any others.
    f.dialogs.clear();
    // The answer is queued in all rows, but after Nein nothing has changed and no question uses
    // it.
    f.dialogs.answer({rt::AnswerOk});
    f.click(f.w().cmdEnde);
    QCOMPARE(f.dialogs.texts(), restore ? QStringList({saveQuestion.text}) : QStringList());
    QVERIFY(f.w().isUnloaded());
    QVERIFY(!f.dir.exists(Copy));
    // Saving writes the restored table in place of the old one. After Ja the file holds Maus and
    // Öl, with no trace of Apfel or Zebra.
    QCOMPARE(f.fileBytes(), restore ? fileOf(unsaved) : withFile ? threeRecordsFile() : QByteArray());
}

void TestRecovery::damagedCopy_data()
{
    QTest::addColumn<QByteArray>("copy");

    // The loop below runs from 1 to 51, so this ends up with one record more than fifty.
    QByteArray fifty;
    for (int i = 1; i <= 51; ++i)
        fifty += fileOf({{QStringLiteral("Wort%1").arg(i), QStringLiteral("Erklärung")}});
    // The first 24 bytes keep the term and leave off the explanation, so the record is incomplete.
    QTest::newRow("cut between a term and its explanation") << fileOf({{"Maus", "Nagetier"}}).left(24);
    QTest::newRow("fifty-one records") << fifty;
}

void TestRecovery::damagedCopy()
{
    // A copy that cannot be loaded is put aside under a name that says so,
    // the user is told, and begriffe.txt loads as usual.
    QFETCH(QByteArray, copy);
    WindowFixture f;
    f.dir.write(Copy, copy);
    // Answers the restore question with Ja. The damage is reported in a second box, which is why
    // two texts are expected and the notice is the one at index 1.
    f.dialogs.answer({rt::AnswerYes});
    f.start(threeRecordsFile());
    const QString aside = f.dir.filePath(Copy) + QStringLiteral(".beschaedigt");
    QCOMPARE(f.dialogs.texts().size(), 2);
    QCOMPARE(f.dialogs.texts().at(1),
             QStringLiteral("Die ungespeicherten Änderungen aus der früheren Sitzung sind beschädigt und können nicht "
                            "wiederhergestellt werden.\r\nSie bleiben in ")
                 + aside + QStringLiteral(" erhalten; Termika lädt begriffe.txt wie gewohnt."));
    QVERIFY(!f.w().isUnloaded());
    // The copy has moved, not been duplicated: its old name is free again and the new one exists.
    QVERIFY(!f.dir.exists(Copy));
    QVERIFY(QFileInfo::exists(aside));
    QCOMPARE(f.listTexts(), QStringList({"Apfel               ", "Maus                ", "Zebra               "}));
    // Nothing from the damaged copy reached the table, so there is nothing to save.
    QCOMPARE(f.w().geaendert, rt::False);
    QCOMPARE(f.fileBytes(), threeRecordsFile());
}

// The number of earlier copies decides which name is free next. In the read-only row no new name
// can be made at all.
void TestRecovery::everyDamagedCopyKept_data()
{
    QTest::addColumn<int>("earlier"); // damaged copies that earlier runs put aside
    QTest::addColumn<bool>("readOnly"); // the folder cannot take the new name

    QTest::newRow("one put aside earlier") << 1 << false;
    QTest::newRow("two put aside earlier") << 2 << false;
    QTest::newRow("the folder read-only: kept under its own name") << 1 << true;
}

void TestRecovery::everyDamagedCopyKept()
{
    // Every damaged copy keeps a name of its own, the box names it, and
    // neither a commit nor the orderly end removes one.
    QFETCH(int, earlier);
    QFETCH(bool, readOnly);
    WindowFixture f;
    QString dir = f.dir.path();
    // Declared after the fixture and so destroyed before it, while the fixture whose folder it
    // lies in still exists.
    std::unique_ptr<ScratchDisk> disk;
    QString why;
    // The read-only row works on a small disk of its own that can be switched between writable and
    // read-only. Where such a disk can't be set up, the row is skipped with the reason.
    if (readOnly) {
        disk = ScratchDisk::tmpfs(f.dir.filePath(QStringLiteral("laufwerk")), "size=1m", &why);
        if (!disk)
            QSKIP(qPrintable(why));
        QVERIFY(disk->enter());
        dir = disk->path();
    }
    // Writes relative to dir, which may be the scratch disk and not the fixture's folder. A failed
    // check leaves just the lambda.
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile file(dir + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    // The marker keeps a missing file apart from an empty one in the comparisons below.
    const auto read = [&dir](const QString &name) {
        QFile file(dir + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    // The first name carries no number and the next ones count from 2. With two copies put aside
    // earlier, the new one gets ".beschaedigt.3", at index 2.
    const QStringList aside{Copy + QStringLiteral(".beschaedigt"), Copy + QStringLiteral(".beschaedigt.2"),
                            Copy + QStringLiteral(".beschaedigt.3")};
    // Each earlier copy gets its own number as content, so an overwritten or swapped file would be
    // noticed.
    for (int i = 0; i < earlier; ++i)
        write(aside.at(i), QByteArray("früher beiseitegelegt ") + QByteArray::number(i));
    const QByteArray damaged = fileOf({{"Maus", "Nagetier"}}).left(24);
    write(Copy, damaged);
    write(QStringLiteral("begriffe.txt"), threeRecordsFile());
    // Comes after the files are written, as the disk takes no more from here on.
    if (readOnly)
        QVERIFY(disk->setReadOnly(true, &why));

    f.dialogs.answer({rt::AnswerYes});
    // begriffe.txt was already written above, so the fixture is given no content for it.
    f.start(std::nullopt);
    // On the read-only disk the copy can't be renamed and keeps its own name. Otherwise it takes
    // the first free one: with one earlier copy that is index 1, ".beschaedigt.2".
    const QString kept = readOnly ? Copy : aside.at(earlier);
    QCOMPARE(f.dialogs.texts().size(), 2);
    QCOMPARE(f.dialogs.texts().at(1),
             QStringLiteral("Die ungespeicherten Änderungen aus der früheren Sitzung sind beschädigt und können nicht "
                            "wiederhergestellt werden.\r\nSie bleiben in ")
                 + dir + QLatin1Char('/') + kept + QStringLiteral(" erhalten; Termika lädt begriffe.txt wie gewohnt."));
    // Confirming and saving the next entry write to this folder, so it has to be writable again.
    if (readOnly)
        QVERIFY(disk->setReadOnly(false, &why));
    // This commit makes the window write a copy of its own. In the read-only row the damaged one
    // still sits under the usual name, and the check further down shows that it was not
    // overwritten.
    f.addEntry(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerOk});
    f.click(f.w().cmdEnde);
    QVERIFY(f.w().isUnloaded());
    QCOMPARE(read(QStringLiteral("begriffe.txt")), threeRecordsFile() + fileOf({{"Haus", "Gebäude"}}));
    for (int i = 0; i < earlier; ++i)
        QCOMPARE(read(aside.at(i)), QByteArray("früher beiseitegelegt ") + QByteArray::number(i));
    // Byte for byte the cut record planted above, whichever name it ended up under.
    QCOMPARE(read(kept), damaged);
    // The full list of files allowed to remain. With one earlier copy that makes three, and the
    // window's own copy must not be among them.
    QStringList expected = aside.mid(0, earlier) << kept << QStringLiteral("begriffe.txt");
    expected.sort();
    // Asks for hidden files too, because the copies start with a dot and would otherwise be
    // missing from the listing.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
