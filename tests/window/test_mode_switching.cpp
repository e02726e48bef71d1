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

// From the start in Erfassen into the mode, with nothing pending, as a
// user clicks it.
void enterMode(WindowFixture &f, int mode)
{
    // The window is in mode 0 already, and a click on the current option does nothing.
    if (mode != 0)
        f.clickOption(mode);
    // A failed QCOMPARE returns from this helper only, not from the test that called it. The
    // callers therefore ask QTest::currentTestFailed() before they go on.
    QCOMPARE(int(f.w().modus), mode);
    QCOMPARE(f.dialogs.shown, ShownList());
}

// Makes an operation of the current mode pending: typing in Erfassen, a
// double-click on the list entry at that row in the other two modes.
void makeCurrentPending(WindowFixture &f, int row = 1)
{
    // The row counts only in modes 1 and 2. Its default, 1, is the second entry, so a list with a
    // single record needs row 0.
    if (f.w().modus == 0) {
        f.type(f.w().txtBegriff, QStringLiteral("Neu"));
        f.type(f.w().txtErklaerung, QStringLiteral("frisch erfasst"));
    } else {
        f.doubleClickEntry(row);
    }
    QCOMPARE(f.w().vorgang_offen, rt::True);
}

void verifyNothingPending(WindowFixture &f)
{
    // An operation shows in three places, the flag and the captions of both command buttons, and
    // all three must be back at idle.
    QCOMPARE(f.w().vorgang_offen, rt::False);
    QCOMPARE(f.endCaption(), idleEnde);
    QCOMPARE(f.cancelCaption(), idleAbbrechen);
}

// The window as a completed switch into the mode leaves it.
void verifySwitchedInto(WindowFixture &f, int mode)
{
    // The mode and the checked option are compared separately: a click checks the button first,
    // and the mode follows only if the switch is allowed.
    QCOMPARE(int(f.w().modus), mode);
    QCOMPARE(f.selectedOption(), mode);
    verifyNothingPending(f);
    // Without this a failure inside verifyNothingPending would end that helper alone, and the
    // checks below would run on.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.w().txtBegriff->text(), QString());
    QCOMPARE(f.w().txtErklaerung->text(), QString());
    // Boxes and list are enabled in turn: the boxes in Erfassen, the list in the other two modes.
    // Those two also start with the first entry selected. For Erfassen the selection is not fixed
    // here; allowedWithoutPending compares it with the one before.
    const bool erfassen = mode == 0;
    QCOMPARE(f.w().txtBegriff->isEnabled(), erfassen);
    QCOMPARE(f.w().txtErklaerung->isEnabled(), erfassen);
    QCOMPARE(f.w().lstBegriffe->isEnabled(), !erfassen);
    if (!erfassen)
        QCOMPARE(f.w().lstBegriffe->listIndex(), 0);
}

// What a pending operation shows, to be found unchanged after a refusal or
// a No.
struct Pending
{
    // Taken once the operation is pending and before the click under test. The members are copies,
    // so what the window does later leaves them as they were.
    QString begriff;
    QString erklaerung;
    bool boxesEnabled;
    bool listEnabled;
    int listIndex;
    QStringList list;

    static Pending of(WindowFixture &f)
    {
        // The values are matched to the members by position. The two flags have the same type, so
        // exchanging them would compile and mix up boxes and list.
        return {f.w().txtBegriff->text(),       f.w().txtErklaerung->text(),    f.w().txtBegriff->isEnabled(),
                f.w().lstBegriffe->isEnabled(), f.w().lstBegriffe->listIndex(), f.listTexts()};
    }
};

// Mode, option, flag and captions must be those of the old mode, and the contents those of the
// snapshot. The members are compared one by one so that a failure names the one that changed.
void verifyStillPending(WindowFixture &f, int mode, const Pending &before)
{
    QCOMPARE(int(f.w().modus), mode);
    QCOMPARE(f.selectedOption(), mode);
    QCOMPARE(f.w().vorgang_offen, rt::True);
    QCOMPARE(f.endCaption(), pendingEnde.at(mode));
    QCOMPARE(f.cancelCaption(), pendingAbbrechen.at(mode));
    const Pending after = Pending::of(f);
    QCOMPARE(after.begriff, before.begriff);
    QCOMPARE(after.erklaerung, before.erklaerung);
    QCOMPARE(after.boxesEnabled, before.boxesEnabled);
    QCOMPARE(after.listEnabled, before.listEnabled);
    QCOMPARE(after.listIndex, before.listIndex);
    QCOMPARE(after.list, before.list);
}

QString question(const QString &firstLine)
{
    return firstLine + QStringLiteral("\r\nWollen Sie wirklich den Modus ändern?");
}

} // namespace

// Clicks the mode options and checks whether the window switches, asks first or refuses. Each test
// starts a window on a file with the needed number of records, goes into the starting mode, makes
// an operation pending if the case wants one, and then clicks the option under test. The result is
// read from the boxes recorded by the scripted dialogs, from antwort and from the helpers above,
// which compare the window either with a completed switch or with a snapshot taken before. The
// modes are numbered 0 Erfassen, 1 Ändern and 2 Löschen, like their options.
class TestModeSwitching : public QObject
{
    Q_OBJECT

private slots:
    void allowedWithoutPending_data();
    void allowedWithoutPending();
    void pendingEntryAsksFirst_data();
    void pendingEntryAsksFirst();
    void refused_data();
    void refused();
    void currentOptionDoesNothing_data();
    void currentOptionDoesNothing();
    void afterDeletingTheLastRecord_data();
    void afterDeletingTheLastRecord();
};

void TestModeSwitching::allowedWithoutPending_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Gives the six ordered pairs of different modes, with three records so that neither limit is
    // near.
    for (int from = 0; from < 3; ++from) {
        for (int to = 0; to < 3; ++to) {
            if (from != to)
                QTest::addRow("%s nach %s", modeName[from], modeName[to]) << 3 << from << to;
        }
    }
    // The capacity bounds only Erfassen, and only at 50.
    QTest::newRow("50 Sätze: Erfassen nach Ändern") << 50 << 0 << 1;
    QTest::newRow("50 Sätze: Erfassen nach Löschen") << 50 << 0 << 2;
    // With 49 records there is room for exactly one more, so Erfassen is still open; refused_data
    // has the same switches at 50.
    QTest::newRow("49 Sätze: Ändern nach Erfassen") << 49 << 1 << 0;
    QTest::newRow("49 Sätze: Löschen nach Erfassen") << 49 << 2 << 0;
    // One record is the least that Löschen needs; with none the switch is refused.
    QTest::newRow("ein Satz: Erfassen nach Löschen") << 1 << 0 << 2;
}

void TestModeSwitching::allowedWithoutPending()
{
    QFETCH(int, records);
    QFETCH(int, from);
    QFETCH(int, to);
    WindowFixture f;
    f.start(fileOf(numberedRecords(records)));
    enterMode(f, from);
    if (QTest::currentTestFailed())
        return;
    const int selectionBefore = f.w().lstBegriffe->listIndex();
    // Whatever an earlier switch left, the 6 must come from this one.
    f.w().antwort = 0;

    f.clickOption(to);

    QCOMPARE(f.dialogs.shown, ShownList());
    // A switch that asks nothing still leaves Yes in antwort, as if the question had been answered
    // so.
    QCOMPARE(int(f.w().antwort), int(rt::AnswerYes));
    verifySwitchedInto(f, to);
    // The switch moves no focus; it stays on the option just clicked.
    QCOMPARE(f.focusName(), QStringLiteral("optAuswahl(%1)").arg(to));
    // Entering Erfassen disables the list but must leave its selection where it was.
    if (to == 0)
        QCOMPARE(f.w().lstBegriffe->listIndex(), selectionBefore);
    QCOMPARE(f.listTexts().size(), records);
    QCOMPARE(int(f.w().tabelle.anzahl), records);
}

void TestModeSwitching::pendingEntryAsksFirst_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("title");
    struct Switch
    {
        int from;
        int to;
        const char *firstLine;
        const char *title;
    };
    // The texts are written out for each pair because they do not follow from the modes by one
    // pattern: the two rows from Löschen use different words for the same operation. They are
    // compared character by character with the box shown.
    const Switch switches[] = {
        {0, 1, "Sie haben den Erfassungsvorgang noch nicht abgeschlossen", "Umschalten von Erfassen auf Ändern"},
        {0, 2, "Sie haben den Erfassungsvorgang noch nicht abgeschlossen", "Umschalten von Erfassen auf Löschen"},
        {1, 0, "Sie haben den Änderungsvorgang noch nicht abgeschlossen", "Umschalten von Ändern auf Erfassen"},
        {1, 2, "Sie haben den Änderungsvorgang noch nicht abgeschlossen", "Umschalten von Ändern auf Löschen"},
        {2, 0, "Sie haben den Löschungsvorgang noch nicht abgeschlossen", "Umschalten von Löschen auf Erfassen"},
        {2, 1, "Sie haben den Löschvorgang noch nicht abgeschlossen", "Umschalten von Löschen auf Ändern"},
    };
    for (const Switch &s : switches) {
        // Two answers for each of the six switches make twelve rows.
        for (const auto &[answer, name] : {std::pair{rt::AnswerYes, "Ja"}, std::pair{rt::AnswerNo, "Nein"}}) {
            QTest::addRow("%s nach %s, %s", modeName[s.from], modeName[s.to], name)
                << s.from << s.to << int(answer) << QString::fromUtf8(s.firstLine) << QString::fromUtf8(s.title);
        }
    }
}

void TestModeSwitching::pendingEntryAsksFirst()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, answer);
    QFETCH(QString, firstLine);
    QFETCH(QString, title);
    WindowFixture f;
    f.start(threeRecordsFile());
    enterMode(f, from);
    makeCurrentPending(f);
    if (QTest::currentTestFailed())
        return;
    const Pending before = Pending::of(f);
    // Queued before the click, because the question comes up and is answered while clickOption()
    // is still running.
    f.dialogs.answer({answer});

    f.clickOption(to);

    QCOMPARE(f.dialogs.shown, ShownList({box(question(firstLine), rt::YesNoButtons, title)}));
    // The queued answer was used up, so the question really took it.
    QCOMPARE(f.dialogs.unanswered(), 0);
    QCOMPARE(int(f.w().antwort), answer);
    if (answer == rt::AnswerYes)
        verifySwitchedInto(f, to);
    else
        verifyStillPending(f, from, before);
    // Neither answer commits the operation. Yes drops it and No leaves it open, so the table keeps
    // its three records and does not count as changed.
    QCOMPARE(f.w().geaendert, rt::False);
    QCOMPARE(int(f.w().tabelle.anzahl), 3);
}

void TestModeSwitching::refused_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString noneToChange = QStringLiteral("Es sind keine Datensätze zum Ändern vorhanden");
    const QString noneToDelete = QStringLiteral("Es sind keine Datensätze zum Löschen vorhanden");
    const QString full = QStringLiteral("Es kann kein weiterer Datensatz erfaßt werden!");
    // Each refusal runs without and with a pending operation, eight rows in all. With no records
    // the start can only be Erfassen, as the other modes cannot be entered; with 50 it is Erfassen
    // that cannot be entered, so the start is one of the others.
    for (const auto &[pending, name] : {std::pair{false, "leer"}, std::pair{true, "mit Eingabe"}}) {
        QTest::addRow("keine Sätze, Erfassen nach Ändern, %s", name)
            << 0 << 0 << 1 << pending << noneToChange << "txtBegriff";
        QTest::addRow("keine Sätze, Erfassen nach Löschen, %s", name)
            << 0 << 0 << 2 << pending << noneToDelete << "txtBegriff";
        QTest::addRow("50 Sätze, Ändern nach Erfassen, %s", name) << 50 << 1 << 0 << pending << full << "lstBegriffe";
        QTest::addRow("50 Sätze, Löschen nach Erfassen, %s", name) << 50 << 2 << 0 << pending << full << "lstBegriffe";
    }
}

// A refusal asks nothing, even with an entry pending, and keeps the old
// mode with whatever is in the boxes.
void TestModeSwitching::refused()
{
    QFETCH(int, records);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, pending);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    WindowFixture f;
    f.start(fileOf(numberedRecords(records)));
    enterMode(f, from);
    if (pending)
        makeCurrentPending(f);
    if (QTest::currentTestFailed())
        return;
    const Pending before = Pending::of(f);

    f.clickOption(to);

    QCOMPARE(f.dialogs.shown, ShownList({box(message)}));
    // A refusal leaves No in antwort although nobody was asked.
    QCOMPARE(int(f.w().antwort), int(rt::AnswerNo));
    QCOMPARE(int(f.w().modus), from);
    // The click had already checked the new option, so the refusal has to put the old one back.
    QCOMPARE(f.selectedOption(), from);
    // The focus goes to the control the old mode works with: the term box in Erfassen, the list in
    // the other two.
    QCOMPARE(f.focusName(), focus);
    if (pending) {
        verifyStillPending(f, from, before);
    } else {
        verifyNothingPending(f);
        QCOMPARE(Pending::of(f).boxesEnabled, before.boxesEnabled);
        QCOMPARE(Pending::of(f).listEnabled, before.listEnabled);
        QCOMPARE(Pending::of(f).listIndex, before.listIndex);
    }
    QCOMPARE(int(f.w().tabelle.anzahl), records);
}

void TestModeSwitching::currentOptionDoesNothing_data()
{
    QTest::addColumn<int>("mode");
    for (int mode = 0; mode < 3; ++mode)
        QTest::addRow("%s", modeName[mode]) << mode;
}

void TestModeSwitching::currentOptionDoesNothing()
{
    QFETCH(int, mode);
    WindowFixture f;
    f.start(threeRecordsFile());
    enterMode(f, mode);
    // With an operation pending, a switch run by mistake would bring up the question.
    makeCurrentPending(f);
    if (QTest::currentTestFailed())
        return;
    const Pending before = Pending::of(f);
    // A switch writes Yes here and a refusal No, so a 0 that stays shows that neither ran.
    f.w().antwort = 0;

    f.clickOption(mode);

    QCOMPARE(f.dialogs.shown, ShownList());
    QCOMPARE(int(f.w().antwort), 0);
    verifyStillPending(f, mode, before);
}

void TestModeSwitching::afterDeletingTheLastRecord_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<ShownList>("messages");
    QTest::addColumn<int>("antwort");
    QTest::addColumn<QString>("focus");
    // "ändern" is refused for want of records; the put-back of "löschen"
    // from Erfassen is refused in turn, so both refusals show, Ändern first.
    QTest::newRow("ändern geklickt") << 1
                                     << ShownList({box("Es sind keine Datensätze zum Ändern vorhanden"),
                                                   box("Es sind keine Datensätze zum Löschen vorhanden")})
                                     << int(rt::AnswerNo) << "txtBegriff";
    // Erfassen needs no records, so this switch is not refused; no box comes up and the focus
    // stays on the clicked option.
    QTest::newRow("erfassen geklickt") << 0 << ShownList() << int(rt::AnswerYes) << "optAuswahl(0)";
}

void TestModeSwitching::afterDeletingTheLastRecord()
{
    QFETCH(int, option);
    QFETCH(ShownList, messages);
    QFETCH(int, antwort);
    QFETCH(QString, focus);
    WindowFixture f;
    f.start(fileOf({{"Haus", "Gebäude"}}));
    enterMode(f, 2);
    // Row 0, the only one there is.
    makeCurrentPending(f, 0);
    // While the deletion is pending, cmdEnde completes it instead of ending the window, and Yes
    // confirms the question it asks.
    f.dialogs.answer({rt::AnswerYes});
    f.click(f.w().cmdEnde);
    QCOMPARE(f.dialogs.texts(), QStringList({deleteQuestion.text, texts::deleted.arg(QStringLiteral("Haus"))}));
    QCOMPARE(int(f.w().tabelle.anzahl), 0);
    QVERIFY(!f.w().lstBegriffe->isEnabled());
    // Removes the boxes of the deletion, so that the comparison below sees those of the click
    // alone.
    f.dialogs.clear();

    f.clickOption(option);

    QCOMPARE(f.dialogs.shown, messages);
    QCOMPARE(int(f.w().antwort), antwort);
    // Both rows end in Erfassen, even the click on Ändern: with the table empty it is the one mode
    // that can be entered.
    verifySwitchedInto(f, 0);
    QCOMPARE(f.focusName(), focus);
    QCOMPARE(f.listTexts(), QStringList());

    // The window works on in Erfassen: the next keystrokes fill the term box.
    f.type(f.w().txtBegriff, QStringLiteral("Dach"));
    QCOMPARE(f.w().txtBegriff->text(), QStringLiteral("Dach"));
}

QTEST_MAIN(TestModeSwitching)
#include "test_mode_switching.moc"
