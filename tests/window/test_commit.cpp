// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "command_button.h"
#include "list_box.h"
#include "text_box.h"

#include <QTest>

using Shown = ScriptedDialogs::Shown;
using ShownList = QList<Shown>;
namespace {

// The table's records 1..anzahl, both fields without their padding.
Records recordsIn(WindowFixture &f)
{
    // Records count from 1, and daten takes a 16-bit number. Only blanks at the end are cut: a
    // stored " Haus" keeps its leading one, which addQuotesTypedText relies on.
    Records records;
    for (int k = 1; k <= f.w().tabelle.anzahl; ++k) {
        const Datensatz &satz = f.w().tabelle.daten(std::int16_t(k));
        records.append({rt::rtrim(satz.begriff.text()), rt::rtrim(satz.erklaerung.text())});
    }
    return records;
}

void verifyNothingPending(WindowFixture &f)
{
    // A failing QCOMPARE leaves only the function it stands in. The failure is recorded, but the
    // calling test goes on with its next line.
    QCOMPARE(f.w().vorgang_offen, rt::False);
    QCOMPARE(f.endCaption(), idleEnde);
    QCOMPARE(f.cancelCaption(), idleAbbrechen);
    QCOMPARE(f.w().txtBegriff->text(), QString());
    QCOMPARE(f.w().txtErklaerung->text(), QString());
}

// After an add, or a refused one: Erfassen, ready for the next entry.
void verifyReadyForNextEntry(WindowFixture &f)
{
    verifyNothingPending(f);
    QVERIFY(f.w().txtBegriff->isEnabled());
    QVERIFY(f.w().txtErklaerung->isEnabled());
    // Boxes open and list locked: the reverse of what verifyListReady expects.
    QVERIFY(!f.w().lstBegriffe->isEnabled());
    QCOMPARE(f.focusName(), QStringLiteral("txtBegriff"));
    // Holds after a refused add too, although no record changed; fullTable follows this up to the
    // question at quitting.
    QCOMPARE(f.w().geaendert, rt::True);
    QCOMPARE(int(f.w().modus), 0);
}

// After a change or a deletion that leaves records.
void verifyListReady(WindowFixture &f, int mode)
{
    verifyNothingPending(f);
    QVERIFY(!f.w().txtBegriff->isEnabled());
    QVERIFY(!f.w().txtErklaerung->isEnabled());
    QVERIFY(f.w().lstBegriffe->isEnabled());
    // Row 0 is selected whichever record was worked on: a change of "Maus" ends with "Apfel"
    // selected.
    QCOMPARE(f.w().lstBegriffe->listIndex(), 0);
    QCOMPARE(f.w().geaendert, rt::True);
    QCOMPARE(int(f.w().modus), mode);
    // The option button must agree with modus, or the window would show one mode and act in
    // another.
    QCOMPARE(f.selectedOption(), mode);
}

} // namespace

// Each test starts the window on a given set of records, commits through cmdEnde or its access
// key, and then compares the dialogs, the table, the list and the state of the controls. Answers
// are queued before the commit, because the dialogs come up while it runs; whileShown looks at the
// list at that moment.
class TestCommit : public QObject
{
    Q_OBJECT

private slots:
    void addDuplicate_data();
    void addDuplicate();
    void addQuotesTypedText_data();
    void addQuotesTypedText();
    void addUpToCapacity_data();
    void addUpToCapacity();
    void fullTable_data();
    void fullTable();
    void change_data();
    void change();
    void deleteRecord_data();
    void deleteRecord();
    void deleteAnsweredNo();
};

void TestCommit::addDuplicate_data()
{
    QTest::addColumn<Records>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("duplicate");
    const Records haus = {{"Apfel", "Frucht"}, {"Haus", "Gebäude"}};
    QTest::newRow("gleich geschrieben") << haus << "Haus" << true;
    QTest::newRow("groß getippt") << haus << "HAUS" << true;
    QTest::newRow("klein getippt") << haus << "haus" << true;
    QTest::newRow("Leerzeichen hinten") << haus << "Haus   " << true;
    // Blanks past the 20th character count as trailing blanks too: "haus" filled up to 25
    // characters still equals "Haus".
    QTest::newRow("über 20 Zeichen nur durch Leerzeichen") << haus << QString("haus").leftJustified(25) << true;
    // Case is ignored for umlauts as well, not just for A to Z.
    QTest::newRow("Umlaut klein gegen groß") << Records({{"Bär", "Tier"}}) << "BÄR" << true;
    // A term of exactly 20 characters fills its field and leaves no padding to cut before the
    // comparison.
    QTest::newRow("genau 20 Zeichen") << Records({{"Zwanzigzeichenbegrif", "voll"}}) << "ZWANZIGZEICHENBEGRIF" << true;
    // A leading blank is part of the term, so this one is new.
    QTest::newRow("Leerzeichen vorn") << haus << " Haus" << false;
    QTest::newRow("anderer Begriff") << haus << "Hausboot" << false;
    QTest::newRow("leere Tabelle") << Records() << "Haus" << false;
}

void TestCommit::addDuplicate()
{
    QFETCH(Records, stored);
    QFETCH(QString, typed);
    QFETCH(bool, duplicate);
    WindowFixture f;
    f.start(fileOf(stored));
    const QStringList listBefore = f.listTexts();

    f.addEntry(typed, QStringLiteral("neu"));

    if (duplicate) {
        // Only the test's own message; the entry stays for correcting.
        QCOMPARE(f.dialogs.shown, ShownList({box("Der Begriff befindet sich bereits in der Liste!")}));
        QCOMPARE(recordsIn(f), stored);
        QCOMPARE(f.listTexts(), listBefore);
        // The box keeps the text as typed, including the three blanks behind "Haus   ".
        QCOMPARE(f.w().txtBegriff->text(), typed);
        QCOMPARE(f.w().txtErklaerung->text(), QStringLiteral("neu"));
        QCOMPARE(f.w().vorgang_offen, rt::True);
        QCOMPARE(f.endCaption(), pendingEnde.at(0));
        QCOMPARE(f.cancelCaption(), pendingAbbrechen.at(0));
        // A duplicate changes nothing and sets no flag, unlike the refusal by a full table.
        QCOMPARE(f.w().geaendert, rt::False);
    } else {
        // The term is quoted untrimmed, so for " Haus" two blanks stand before the H.
        QCOMPARE(f.dialogs.shown, ShownList({box("Datensatz zum Begriff " + typed + " wurde übernommen!")}));
        QCOMPARE(int(f.w().tabelle.anzahl), stored.size() + 1);
        verifyReadyForNextEntry(f);
    }
}

void TestCommit::addQuotesTypedText_data()
{
    QTest::addColumn<Records>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("list");
    // The table and the list keep the first 20 characters, while the confirmation quotes all 34.
    QTest::newRow("über 20 Zeichen") << Records() << "Donaudampfschifffahrtsgesellschaft"
                                     << "Donaudampfschifffahr" << QStringList({"Donaudampfschifffahr"});
    // In a padded field typed trailing blanks cannot be told from the padding, so the term reads
    // back as "Haus".
    QTest::newRow("Leerzeichen hinten") << Records() << "Haus  "
                                        << "Haus" << QStringList({"Haus"});
    // The leading blank is stored and sorts " Haus" ahead of "Haus", although it is the second
    // record.
    QTest::newRow("Leerzeichen vorn") << Records({{"Haus", "Gebäude"}}) << " Haus"
                                      << " Haus" << QStringList({" Haus", "Haus"});
    QTest::newRow("genau 20 Zeichen") << Records() << "Zwanzigzeichenbegrif"
                                      << "Zwanzigzeichenbegrif" << QStringList({"Zwanzigzeichenbegrif"});
    // Compared whole, the long term is new; cut to 20 it equals a stored one,
    // and the table then holds both.
    QTest::newRow("gekürzt gleich einem Begriff")
        << Records({{"Donaudampfschifffahr", "kurz"}}) << "Donaudampfschifffahrtskapitän"
        << "Donaudampfschifffahr" << QStringList({"Donaudampfschifffahr", "Donaudampfschifffahr"});
}

void TestCommit::addQuotesTypedText()
{
    QFETCH(Records, stored);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QStringList, list);
    WindowFixture f;
    f.start(fileOf(stored));
    // Both boxes are filled one by one here, so that the caption can be checked before the commit.
    f.type(f.w().txtBegriff, typed);
    f.type(f.w().txtErklaerung, QStringLiteral("Erklärung"));
    QCOMPARE(f.endCaption(), QStringLiteral("&Erfasste Daten übernehmen"));

    f.altKey('e');

    QCOMPARE(f.dialogs.shown, ShownList({box("Datensatz zum Begriff " + typed + " wurde übernommen!")}));
    Records expected = stored;
    // A new record goes to the end of the table, wherever its term sorts in the list.
    expected.append({kept, QStringLiteral("Erklärung")});
    QCOMPARE(recordsIn(f), expected);
    // recordsIn cuts the blanks, so this line is the one that notices a stored field without its
    // padding.
    QCOMPARE(f.w().tabelle.daten(f.w().tabelle.anzahl).begriff.text(), padded(kept));
    QCOMPARE(f.listTexts(), paddedTerms(list));
    verifyReadyForNextEntry(f);
}

void TestCommit::addUpToCapacity_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("49. Satz") << 48 << QStringList({"Datensatz zum Begriff Neu wurde übernommen!"});
    // The table holds 50 records. With 49 stored, the add takes the last place and a second
    // message says so; with 48 it does not.
    QTest::newRow("50. Satz") << 49
                              << QStringList({"Datensatz zum Begriff Neu wurde übernommen!",
                                              "Dies ist der letzte Satz, der gespeichert werden kann"});
}

// The list shows the new term only after the confirmation and the notice.
void TestCommit::addUpToCapacity()
{
    QFETCH(int, records);
    QFETCH(QStringList, messages);
    WindowFixture f;
    f.start(fileOf(numberedRecords(records)));
    QList<int> listSizeWhileShown;
    // Runs for each dialog and notes how many rows the list has at that moment.
    f.dialogs.whileShown([&](const Shown &) { listSizeWhileShown << f.w().lstBegriffe->count(); });

    f.addEntry(QStringLiteral("Neu"), QStringLiteral("als Letzter"));

    QCOMPARE(f.dialogs.texts(), messages);
    for (const Shown &shown : f.dialogs.shown) {
        QCOMPARE(shown.buttons, int(rt::OkButton));
        QCOMPARE(shown.title, QStringLiteral("Termika"));
    }
    // One count per message, each still the old one: with 49 records the list must be {49, 49},
    // and only afterwards are there 50 rows.
    QCOMPARE(listSizeWhileShown, QList<int>(messages.size(), records));
    QCOMPARE(f.listTexts().size(), records + 1);
    QCOMPARE(f.listTexts().last(), padded("Neu"));
    // Item data is the record's number in the table. "Neu" sorts last and is also the newest
    // record, so with 49 records its row carries 50.
    QCOMPARE(f.listItemData().last(), records + 1);
    QCOMPARE(int(f.w().tabelle.anzahl), records + 1);
    verifyReadyForNextEntry(f);
}

void TestCommit::fullTable_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // False does not mean accepted: neither row adds a record. It marks the duplicate, which keeps
    // the entry open, whereas the capacity refusal discards it.
    QTest::addColumn<bool>("refused");
    // The duplicate test comes first, so a known term never meets the
    // capacity refusal.
    QTest::newRow("neuer Begriff") << "Neu"
                                   << "Es kann kein Satz mehr gespeichert werden" << true;
    QTest::newRow("Begriff schon da") << "begriff 07"
                                      << "Der Begriff befindet sich bereits in der Liste!" << false;
}

void TestCommit::fullTable()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, refused);
    WindowFixture f;
    const QByteArray file = fileOf(numberedRecords(50));
    f.start(file);
    const QStringList listBefore = f.listTexts();

    f.addEntry(typed, QStringLiteral("zu viel"));

    QCOMPARE(f.dialogs.shown, ShownList({box(message)}));
    // Holds for both rows: neither refusal touches the table or the list.
    QCOMPARE(recordsIn(f), numberedRecords(50));
    QCOMPARE(f.listTexts(), listBefore);
    if (!refused) {
        QCOMPARE(f.w().vorgang_offen, rt::True);
        QCOMPARE(f.w().txtBegriff->text(), typed);
        QCOMPARE(f.w().geaendert, rt::False);
        return;
    }
    // The refusal discards the entry and still counts as a change, so the
    // quit asks whether to save.
    verifyReadyForNextEntry(f);
    // Drops the refusal from the record of dialogs, so that the comparison below sees the quit
    // question alone.
    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerCancel});
    f.click(f.w().cmdEnde);
    QCOMPARE(f.dialogs.shown, ShownList({saveQuestion}));
    // Cancel does not keep the window open here: it unloads, and the file stays byte for byte as
    // it was.
    QVERIFY(f.w().isUnloaded());
    QCOMPARE(f.fileBytes(), file);
}

void TestCommit::change_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("newTerm");
    QTest::addColumn<QString>("newExplanation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Records>("table");
    QTest::addColumn<QStringList>("list");
    // Record numbers in the order of the list, which is sorted while the table is not. {2, 3, 1}
    // means that the first row shows record 2, "Apfel", and the last one record 1, "Zebra".
    QTest::addColumn<QList<int>>("itemData");
    // A null text leaves the box as the double-click filled it.
    QTest::newRow("unverändert übernommen")
        << "Maus" << QString() << QString() << "geänderter Datensatz zum Begriff Maus wurde übernommen!"
        << threeRecords() << QStringList({"Apfel", "Maus", "Zebra"}) << QList<int>({2, 3, 1});
    QTest::newRow("neue Erklärung") << "Zebra" << QString() << "Pferd mit Streifen"
                                    << "geänderter Datensatz zum Begriff Zebra wurde übernommen!"
                                    << Records(
                                           {{"Zebra", "Pferd mit Streifen"}, {"Apfel", "Frucht"}, {"Maus", "Nagetier"}})
                                    << QStringList({"Apfel", "Maus", "Zebra"}) << QList<int>({2, 3, 1});
    // The record keeps its place in the table and only its row moves: "Ameise" is still record 1
    // and now comes first in the list, hence {1, 2, 3}.
    QTest::newRow("neuer Begriff, alter Platz")
        << "Zebra"
        << "Ameise" << QString() << "geänderter Datensatz zum Begriff Ameise wurde übernommen!"
        << Records({{"Ameise", "gestreift"}, {"Apfel", "Frucht"}, {"Maus", "Nagetier"}})
        << QStringList({"Ameise", "Apfel", "Maus"}) << QList<int>({1, 2, 3});
    // A change, unlike an add, accepts a term that another record already has. Records 2 and 3
    // then differ only in case, and the list puts the later one first, hence {3, 2, 1}.
    QTest::newRow("Begriff eines anderen Satzes")
        << "Maus"
        << "apfel"
        << "Nagetier"
        << "geänderter Datensatz zum Begriff apfel wurde übernommen!"
        << Records({{"Zebra", "gestreift"}, {"Apfel", "Frucht"}, {"apfel", "Nagetier"}})
        << QStringList({"apfel", "Apfel", "Zebra"}) << QList<int>({3, 2, 1});
    // The message drops the typed trailing blanks here, whereas the confirmation of an add quotes
    // them.
    QTest::newRow("Leerzeichen hinten getippt")
        << "Apfel"
        << "Birne   " << QString() << "geänderter Datensatz zum Begriff Birne wurde übernommen!"
        << Records({{"Zebra", "gestreift"}, {"Birne", "Frucht"}, {"Maus", "Nagetier"}})
        << QStringList({"Birne", "Maus", "Zebra"}) << QList<int>({2, 3, 1});
}

void TestCommit::change()
{
    QFETCH(QString, entry);
    QFETCH(QString, newTerm);
    QFETCH(QString, newExplanation);
    QFETCH(QString, message);
    QFETCH(Records, table);
    QFETCH(QStringList, list);
    QFETCH(QList<int>, itemData);
    WindowFixture f;
    f.start(threeRecordsFile());
    f.clickOption(1);
    f.doubleClickEntry(entry);
    QCOMPARE(f.focusName(), QStringLiteral("txtBegriff"));
    if (!newTerm.isNull()) {
        // The double-click has filled the box with the stored term, so it must be emptied or the
        // new text would be added to the old.
        f.erase(f.w().txtBegriff);
        f.type(f.w().txtBegriff, newTerm);
    }
    if (!newExplanation.isNull()) {
        f.erase(f.w().txtErklaerung);
        f.type(f.w().txtErklaerung, newExplanation);
    }
    QCOMPARE(f.endCaption(), QStringLiteral("Änderung übern&ehmen"));
    QStringList listWhileShown;
    // One list is enough, since a change shows a single dialog; deleteRecord collects one for each
    // of its two.
    f.dialogs.whileShown([&](const Shown &) { listWhileShown = f.listTexts(); });

    f.altKey('e');

    QCOMPARE(f.dialogs.shown, ShownList({box(message, rt::OkButton, "Datemsatzänderung")}));
    // Refilled before the confirmation.
    QCOMPARE(listWhileShown, paddedTerms(list));
    QCOMPARE(recordsIn(f), table);
    QCOMPARE(f.listTexts(), paddedTerms(list));
    // Checked apart from the texts: rows in the right order with stale numbers would make the next
    // double-click load the wrong record.
    QCOMPARE(f.listItemData(), itemData);
    verifyListReady(f, 1);
}

void TestCommit::deleteRecord_data()
{
    QTest::addColumn<Records>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typedTerm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Records>("table");
    QTest::addColumn<QList<int>>("itemData");
    const Records zam = threeRecords();
    // Deleting the only record leaves an empty list, which gets its own checks at the end of
    // deleteRecord.
    QTest::newRow("einziger Satz") << Records({{"Haus", "Gebäude"}}) << "Haus" << QString()
                                   << "Datensatz zum Begriff Haus wurde gelöscht!" << Records() << QList<int>();
    QTest::newRow("letzter von mehreren")
        << zam << "Maus" << QString() << "Datensatz zum Begriff Maus wurde gelöscht!"
        << Records({{"Zebra", "gestreift"}, {"Apfel", "Frucht"}}) << QList<int>({2, 1});
    // The records behind the deleted one move up: "Apfel" goes from 2 to 1 and "Maus" from 3 to 2,
    // so the numbers in the list must be renewed.
    QTest::newRow("erster von mehreren") << zam << "Zebra" << QString() << "Datensatz zum Begriff Zebra wurde gelöscht!"
                                         << Records({{"Apfel", "Frucht"}, {"Maus", "Nagetier"}}) << QList<int>({1, 2});
    // Only "Maus" moves up, from 3 to 2; "Zebra" stands before the gap and stays record 1.
    QTest::newRow("mittlerer von mehreren")
        << zam << "Apfel" << QString() << "Datensatz zum Begriff Apfel wurde gelöscht!"
        << Records({{"Zebra", "gestreift"}, {"Maus", "Nagetier"}}) << QList<int>({2, 1});
    // The double-clicked record goes; the confirmation quotes the box.
    QTest::newRow("Begriff im Feld überschrieben")
        << zam << "Maus"
        << "Katze"
        << "Datensatz zum Begriff Katze wurde gelöscht!" << Records({{"Zebra", "gestreift"}, {"Apfel", "Frucht"}})
        << QList<int>({2, 1});
}

void TestCommit::deleteRecord()
{
    QFETCH(Records, stored);
    QFETCH(QString, entry);
    QFETCH(QString, typedTerm);
    QFETCH(QString, message);
    QFETCH(Records, table);
    QFETCH(QList<int>, itemData);
    WindowFixture f;
    f.start(fileOf(stored));
    f.clickOption(2);
    f.doubleClickEntry(entry);
    // Loading a record for deletion puts the focus on the button, where a change puts it into the
    // term's box.
    QCOMPARE(f.focusName(), QStringLiteral("cmdEnde"));
    QCOMPARE(f.endCaption(), QStringLiteral("Löschung vorn&ehmen"));
    if (!typedTerm.isNull()) {
        f.erase(f.w().txtBegriff);
        f.type(f.w().txtBegriff, typedTerm);
    }
    QList<QStringList> listWhileShown;
    f.dialogs.whileShown([&](const Shown &) { listWhileShown << f.listTexts(); });
    // One answer serves two dialogs: the question takes it, and the confirmation has just an OK
    // button.
    f.dialogs.answer({rt::AnswerYes});

    f.click(f.w().cmdEnde);

    QCOMPARE(f.dialogs.shown, ShownList({deleteQuestion, box(message, rt::OkButton, texts::deletedTitle)}));
    // The Yes must still be there after the confirmation, which came later.
    QCOMPARE(int(f.w().antwort), int(rt::AnswerYes));
    QCOMPARE(recordsIn(f), table);
    QCOMPARE(f.listItemData(), itemData);
    // Guards the index used next: without two dialogs, at(1) would be out of range.
    QCOMPARE(listWhileShown.size(), 2);
    // The list is refilled before the confirmation.
    QCOMPARE(listWhileShown.at(1), f.listTexts());
    QVERIFY(!f.listTexts().contains(padded(entry)));
    // With no record left there is no row to select and the list is locked, so verifyListReady
    // does not apply. The window still stays in mode 2 and counts as changed.
    if (table.isEmpty()) {
        verifyNothingPending(f);
        QVERIFY(!f.w().lstBegriffe->isEnabled());
        QCOMPARE(f.w().lstBegriffe->count(), 0);
        QVERIFY(!f.w().txtBegriff->isEnabled());
        QVERIFY(!f.w().txtErklaerung->isEnabled());
        QCOMPARE(f.w().geaendert, rt::True);
        QCOMPARE(int(f.w().modus), 2);
    } else {
        verifyListReady(f, 2);
    }
}

void TestCommit::deleteAnsweredNo()
{
    WindowFixture f;
    const Records stored = threeRecords();
    f.start(fileOf(stored));
    f.clickOption(2);
    f.doubleClickEntry(QStringLiteral("Maus"));
    const ShownList question = {deleteQuestion};
    f.dialogs.answer({rt::AnswerNo});

    f.altKey('e');

    // The question alone: after No there is no confirmation.
    QCOMPARE(f.dialogs.shown, question);
    QCOMPARE(int(f.w().antwort), int(rt::AnswerNo));
    QCOMPARE(recordsIn(f), stored);
    QCOMPARE(f.listTexts(), paddedTerms({"Apfel", "Maus", "Zebra"}));
    // No does not cancel the deletion. The record stays loaded with its captions and open boxes,
    // ready for another try.
    QCOMPARE(f.w().vorgang_offen, rt::True);
    // The box shows the term with its padding, just as the double-click loaded it.
    QCOMPARE(f.w().txtBegriff->text(), padded("Maus"));
    QVERIFY(f.w().txtBegriff->isEnabled());
    QVERIFY(f.w().txtErklaerung->isEnabled());
    QCOMPARE(f.endCaption(), QStringLiteral("Löschung vorn&ehmen"));
    QCOMPARE(f.cancelCaption(), QStringLiteral("Löschung &abbrechen"));
    // A declined deletion is no change, so this flag must stay unset.
    QCOMPARE(f.w().geaendert, rt::False);

    // Asked again on the next click; Yes then deletes the record.
    f.dialogs.clear();
    // The first question has used up the No, so the second needs an answer of its own.
    f.dialogs.answer({rt::AnswerYes});
    f.click(f.w().cmdEnde);
    QCOMPARE(f.dialogs.texts(), QStringList({deleteQuestion.text, texts::deleted.arg(QStringLiteral("Maus"))}));
    // The second try deletes the record loaded at the start, without another double-click.
    QCOMPARE(recordsIn(f), Records({{"Zebra", "gestreift"}, {"Apfel", "Frucht"}}));
}

// The moc include below is needed because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TestCommit)
#include "test_commit.moc"
