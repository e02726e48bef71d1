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

// Into the mode, then an operation of it pending as the user makes it: in
// Erfassen by typing, otherwise by a double-click on "Zebra" (the last
// list entry) and, in Ändern, an edit of both boxes.
void enterAndMakePending(WindowFixture &f, int mode)
{
    // Mode 0 needs no click, as a window just started is already in it; the check of modus below
    // would show otherwise.
    if (mode != 0)
        f.clickOption(mode);
    if (mode == 0) {
        f.type(f.w().txtBegriff, QStringLiteral("Neu"));
        f.type(f.w().txtErklaerung, QStringLiteral("frisch"));
    } else {
        // In mode 2 loading the entry is enough to make the operation pending; only mode 1 goes on
        // to edit the boxes.
        f.doubleClickEntry(QStringLiteral("Zebra"));
    }
    if (mode == 1) {
        f.erase(f.w().txtBegriff);
        f.type(f.w().txtBegriff, QStringLiteral("Okapi"));
        f.type(f.w().txtErklaerung, QStringLiteral(" mit Streifen"));
    }
    // A failed check returns from this function only, so callers look at currentTestFailed()
    // before they go on.
    QCOMPARE(int(f.w().modus), mode);
    QCOMPARE(f.w().vorgang_offen, rt::True);
    QCOMPARE(f.cancelCaption(), pendingAbbrechen.at(mode));
}

void pressCancel(WindowFixture &f, bool accessKey)
{
    if (accessKey)
        f.altKey('a');
    else
        f.click(f.w().cmdAbbrechen);
}

} // namespace

// Checks the two roles of cmdAbbrechen. With an operation pending it drops that operation and
// empties the boxes; with none it ends the program, and asks about saving first if earlier changes
// are unsaved.
class TestCancel : public QObject
{
    Q_OBJECT

private slots:
    void abandon_data();
    void abandon();
    void twiceInARow_data();
    void twiceInARow();
    void earlierChangesStayOfferedForSaving();
};

void TestCancel::abandon_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("accessKey");
    for (int mode = 0; mode < 3; ++mode) {
        QTest::addRow("%s, Klick", modeName[mode]) << mode << false;
        QTest::addRow("%s, Alt+A", modeName[mode]) << mode << true;
    }
}

// Abandoning asks nothing and touches neither the table nor the state
// besides the boxes.
void TestCancel::abandon()
{
    QFETCH(int, mode);
    QFETCH(bool, accessKey);
    WindowFixture f;
    f.start(threeRecordsFile());
    enterAndMakePending(f, mode);
    if (QTest::currentTestFailed())
        return;
    // Taken once the operation is pending, so the comparisons below show what the cancel alone
    // did. satz_nr is expected to stay, at 1 after Zebra was loaded, although the boxes are
    // emptied.
    const QStringList list = f.listTexts();
    const int satzNr = f.w().satz_nr;
    const int antwort = f.w().antwort;

    pressCancel(f, accessKey);

    // The log holds beeps as well as boxes, so an empty one means that neither came.
    QCOMPARE(f.dialogs.shown, ShownList());
    QVERIFY(!f.w().isUnloaded());
    QCOMPARE(f.w().vorgang_offen, rt::False);
    QCOMPARE(f.endCaption(), idleEnde);
    QCOMPARE(f.cancelCaption(), idleAbbrechen);
    QCOMPARE(f.w().txtBegriff->text(), QString());
    QCOMPARE(f.w().txtErklaerung->text(), QString());
    QCOMPARE(int(f.w().modus), mode);
    QCOMPARE(f.selectedOption(), mode);
    QCOMPARE(f.w().geaendert, rt::False);
    QCOMPARE(int(f.w().satz_nr), satzNr);
    QCOMPARE(int(f.w().antwort), antwort);
    QCOMPARE(int(f.w().tabelle.anzahl), 3);
    // Zebra is record 1 of the table although it stands last in the list. In mode 1 the box held
    // Okapi, so this shows that the edit did not reach the table.
    QCOMPARE(f.w().tabelle.daten(1).begriff.text(), QStringLiteral("Zebra").leftJustified(20));
    QCOMPARE(f.w().tabelle.daten(1).erklaerung.text(), QStringLiteral("gestreift").leftJustified(50));
    QCOMPARE(f.listTexts(), list);
    const bool erfassen = mode == 0;
    // Erfassen leaves the boxes open for the next entry and the list disabled. The other modes go
    // back to choosing: the list is enabled and has the focus, and the boxes stay disabled until
    // an entry is loaded.
    QCOMPARE(f.w().txtBegriff->isEnabled(), erfassen);
    QCOMPARE(f.w().txtErklaerung->isEnabled(), erfassen);
    QCOMPARE(f.w().lstBegriffe->isEnabled(), !erfassen);
    QCOMPARE(f.focusName(), erfassen ? QStringLiteral("txtBegriff") : QStringLiteral("lstBegriffe"));
    // The first entry is selected again, not the one that was loaded.
    if (!erfassen)
        QCOMPARE(f.w().lstBegriffe->listIndex(), 0);
}

void TestCancel::twiceInARow_data()
{
    QTest::addColumn<int>("mode");
    for (int mode = 0; mode < 3; ++mode)
        QTest::addRow("%s", modeName[mode]) << mode;
}

// The first click abandons, the second finds nothing pending and ends the
// program.
void TestCancel::twiceInARow()
{
    QFETCH(int, mode);
    WindowFixture f;
    const QByteArray file = threeRecordsFile();
    f.start(file);
    enterAndMakePending(f, mode);
    if (QTest::currentTestFailed())
        return;

    f.click(f.w().cmdAbbrechen);
    QVERIFY(!f.w().isUnloaded());
    QCOMPARE(f.cancelCaption(), idleAbbrechen);
    f.click(f.w().cmdAbbrechen);

    QCOMPARE(f.dialogs.shown, ShownList());
    QVERIFY(f.w().isUnloaded());
    QCOMPARE(f.fileBytes(), file);
}

void TestCancel::earlierChangesStayOfferedForSaving()
{
    WindowFixture f;
    f.start(threeRecordsFile());
    f.addEntry(QStringLiteral("Haus"), QStringLiteral("Gebäude"));
    QCOMPARE(f.dialogs.texts(), QStringList({"Datensatz zum Begriff Haus wurde übernommen!"}));
    enterAndMakePending(f, 0);
    // This click drops only the pending Neu; geaendert stays true because of Haus, which was
    // already taken into the table.
    f.click(f.w().cmdAbbrechen);
    QCOMPARE(f.w().geaendert, rt::True);
    // Removes the message about Haus from the log, so that the last comparison sees the save
    // question alone.
    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerOk});

    f.click(f.w().cmdAbbrechen);

    QCOMPARE(f.dialogs.shown, ShownList({saveQuestion}));
    QVERIFY(f.w().isUnloaded());
    // Haus follows the three old records, since the file keeps the order of the table and not the
    // sorted order of the list. The abandoned Neu is not in it.
    QCOMPARE(f.fileBytes(), fileOf(threeRecords() + Records{{"Haus", "Gebäude"}}));
}

QTEST_MAIN(TestCancel)
#include "test_cancel.moc"
