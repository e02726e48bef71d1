// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "command_button.h"
#include "list_box.h"
#include "text_box.h"

#include <QTest>

namespace {

// One step of what the user does: type into a box ('B' the term, 'E' the
// explanation), empty a box with backspaces, or double-click a list entry
// ('L'). After every keystroke the window is looked at; "expected" holds one
// letter per keystroke: 'P' pending, '-' nothing pending.
struct Step
{
    enum Kind { Type, Erase, DoubleClick } kind;
    char box;
    // The text to type for Type, the term of the entry for DoubleClick, and empty for Erase.
    QString keys;
    QString expected;
};

Step typeInto(char box, const QString &keys, const QString &expected)
{
    return {Step::Type, box, keys, expected};
}

// Builds the expectation for a box of the given length while the other box holds text: pending
// until the last character goes. A length of 3 gives "PP-". The length has to be at least 1 and
// match what the box really holds, padding included.
Step eraseBox(char box, int length)
{
    return {Step::Erase, box, QString(), QString(length - 1, QLatin1Char('P')) + QLatin1Char('-')};
}

// One letter is enough, since the window is looked at once after a double-click. It is pending at
// once because the record fills both boxes.
Step doubleClick(const QString &term)
{
    return {Step::DoubleClick, 'L', term, QStringLiteral("P")};
}

} // namespace

// Lets a list of steps be used as a test data column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(QList<Step>)

class TestPendingCaptions : public QObject
{
    Q_OBJECT

private slots:
    void afterEveryKeystroke_data();
    void afterEveryKeystroke();
    void emptiedBoxEndsTheRun_data();
    void emptiedBoxEndsTheRun();
};

void TestPendingCaptions::afterEveryKeystroke_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<Step>>("steps");

    // Mode 0 is the one the window starts in. The four letters of "Haus" leave nothing pending,
    // then each of the seven in "Gebäude" does.
    QTest::newRow("Erfassen: term first, pending with the first letter of the explanation")
        << 0 << QList<Step>({typeInto('B', "Haus", "----"), typeInto('E', "Gebäude", "PPPPPPP")});
    QTest::newRow("Erfassen: explanation first, umlauts")
        << 0 << QList<Step>({typeInto('E', "Öl", "--"), typeInto('B', "Ölsäure", "PPPPPPP")});
    // A space counts as text, so the flag depends on the boxes being non-empty and not on visible
    // characters.
    QTest::newRow("Erfassen: one space in each box is pending")
        << 0 << QList<Step>({typeInto('B', " ", "-"), typeInto('E', " ", "P")});
    QTest::newRow("Erfassen: emptying the term box, then typing again")
        << 0
        << QList<Step>(
               {typeInto('B', "Maß", "---"), typeInto('E', "x", "P"), eraseBox('B', 3), typeInto('B', "ß", "P")});
    QTest::newRow("Erfassen: emptying the explanation box")
        << 0 << QList<Step>({typeInto('B', "Tür", "---"), typeInto('E', "zu", "PP"), eraseBox('E', 2)});
    // In these modes the boxes are filled from a record padded to 20 characters for the term and
    // 50 for the explanation, which is where the erase lengths come from.
    for (int mode : {1, 2}) {
        const char *name = mode == 1 ? "Ändern" : "Löschen";
        QTest::addRow("%s: emptying the explanation after a double-click, then typing", name)
            << mode << QList<Step>({doubleClick("Apfel"), eraseBox('E', 50), typeInto('E', "rot", "PPP")});
        QTest::addRow("%s: emptying the term after a double-click, then typing", name)
            << mode << QList<Step>({doubleClick("Maus"), eraseBox('B', 20), typeInto('B', "Mäuse", "PPPPP")});
        // eraseBox can't describe the second box here: the term is already empty, so all 50
        // backspaces find nothing pending. The row expects 1 + 20 + 50 = 71 letters.
        QTest::addRow("%s: emptying both boxes", name)
            << mode
            << QList<Step>({doubleClick("Zebra"),
                            eraseBox('B', 20),
                            {Step::Erase, 'E', QString(), QString(50, QLatin1Char('-'))}});
    }
}

void TestPendingCaptions::afterEveryKeystroke()
{
    QFETCH(int, mode);
    QFETCH(QList<Step>, steps);

    WindowFixture f;
    f.start(threeRecordsFile());
    if (mode != 0)
        f.clickOption(mode);
    QCOMPARE(int(f.w().modus), mode);
    frmTermika &w = f.w();

    QString seen;
    QString expected;
    // Called after each keystroke or double-click. It notes the state first and then compares, and
    // a failed comparison leaves just this lambda, so the loop below has to check for failure
    // itself.
    auto look = [&] {
        const bool pending = w.vorgang_offen == rt::True;
        seen += pending ? QLatin1Char('P') : QLatin1Char('-');
        // The pending captions differ by mode and are looked up by its number; the idle ones are
        // shared.
        const QString ende = pending ? pendingEnde.at(mode) : idleEnde;
        const QString abbrechen = pending ? pendingAbbrechen.at(mode) : idleAbbrechen;
        // The flag and the captions always agree, and the flag says whether
        // both boxes hold text.
        QCOMPARE(f.endCaption(), ende);
        QCOMPARE(f.cancelCaption(), abbrechen);
        QCOMPARE(pending, !w.txtBegriff->text().isEmpty() && !w.txtErklaerung->text().isEmpty());
    };
    for (const Step &step : steps) {
        expected += step.expected;
        // For a double-click, whose box is 'L', this picks the explanation box, but that case
        // doesn't use the pointer.
        rt::TextBox *box = step.box == 'B' ? w.txtBegriff : w.txtErklaerung;
        switch (step.kind) {
        case Step::Type:
            // One character at a time, so that the state between two letters is seen as well.
            for (const QChar c : step.keys) {
                f.type(box, QString(c));
                look();
            }
            break;
        case Step::Erase:
            box->setFocus();
            // Without a selection each backspace removes one character from the end. With the text
            // selected, the first would empty the box and skip the states in between.
            box->end(false);
            while (!box->text().isEmpty()) {
                QTest::keyClick(box, Qt::Key_Backspace);
                look();
            }
            break;
        case Step::DoubleClick:
            f.doubleClickEntry(step.keys);
            look();
            break;
        }
        // Stops after the first step with a failure, before later steps add follow-on messages.
        if (QTest::currentTestFailed())
            return;
    }
    // Compares the whole run at once, so a box that took more or fewer backspaces than expected
    // fails here even if each single look agreed.
    QCOMPARE(seen, expected);
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>());
}

// Two modes, two boxes and two buttons give eight rows.
void TestPendingCaptions::emptiedBoxEndsTheRun_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<char>("box");
    QTest::addColumn<char>("button");

    for (int mode : {1, 2}) {
        const char *name = mode == 1 ? "Ändern" : "Löschen";
        for (char box : {'B', 'E'}) {
            for (char button : {'e', 'a'}) {
                QTest::addRow("%s, %s emptied, %s: quit instead of the operation", name,
                              box == 'B' ? "term" : "explanation", button == 'e' ? "cmdEnde" : "cmdAbbrechen")
                    << mode << box << button;
            }
        }
    }
}

// Emptying either box after a double-click withdraws the pending change or deletion. Both buttons
// then fall back to their idle meaning and end the run.
void TestPendingCaptions::emptiedBoxEndsTheRun()
{
    QFETCH(int, mode);
    QFETCH(char, box);
    QFETCH(char, button);

    WindowFixture f;
    const QByteArray before = threeRecordsFile();
    f.start(before);
    f.clickOption(mode);
    f.doubleClickEntry(QStringLiteral("Apfel"));
    f.erase(box == 'B' ? f.w().txtBegriff : f.w().txtErklaerung);
    QCOMPARE(f.endCaption(), idleEnde);
    QCOMPARE(f.cancelCaption(), idleAbbrechen);

    f.click(button == 'e' ? f.w().cmdEnde : f.w().cmdAbbrechen);

    // Nothing was changed, so the quit sequence asks nothing.
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>());
    QVERIFY(f.w().isUnloaded());
    // Had the deletion still gone through, the table would hold 2 records.
    QCOMPARE(int(f.w().tabelle.anzahl), 3);
    QCOMPARE(f.fileBytes(), before);
}

QTEST_MAIN(TestPendingCaptions)
#include "test_pending_captions.moc"
