// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The text box: writing its text, typing, the caret before the padding, its menu.

#include "control_host.h"
#include "program_setup.h"
#include "text_box.h"
#include "window_fixture.h"

#include <QMenu>
#include <QTest>

#include <memory>

// Exercises one text box at a time inside a bare host instead of the program's main window. Apart
// from the menu test, the tests hang a lambda on onChange that records or counts its calls, then
// compare that with the state the box ends in. The two tests with a table get their rows from the
// _data slot of the same name, which Qt Test runs first. Where the order matters, the handler is
// attached after the setup text is written, or its record is cleared, so that only the action
// under test counts.
class TestTextBox : public QObject
{
    Q_OBJECT

private slots:
    void textWrite_data();
    void textWrite();
    void typingRunsChangePerKeystroke();
    void keystrokeThatChangesNothing();
    void caretAndThePadding_data();
    void caretAndThePadding();
    void contextMenuIsGerman();
};

void TestTextBox::textWrite_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("changes");

    QTest::newRow("empty to text: one nested Change") << ""
                                                      << "Haus" << 1;
    QTest::newRow("text to empty: one nested Change") << "Haus"
                                                      << "" << 1;
    QTest::newRow("other text: one nested Change") << "Haus"
                                                   << "Maus" << 1;
    // Texts are compared with their spaces: "Haus" and "Haus " differ in length only, and that
    // already counts as a change.
    QTest::newRow("a trailing space more is a change") << "Haus"
                                                       << "Haus " << 1;
    QTest::newRow("the same text: nothing runs") << "Haus"
                                                 << "Haus" << 0;
    // "Frucht" plus 44 spaces makes 50 characters, the case where a caret left at the end would
    // scroll the word out of view.
    QTest::newRow("a field at full width") << "" << QStringLiteral("Frucht").leftJustified(50) << 1;
    QTest::newRow("empty over empty: nothing runs") << ""
                                                    << "" << 0;
}

void TestTextBox::textWrite()
{
    QFETCH(QString, before);
    QFETCH(QString, written);
    QFETCH(int, changes);

    Host host;
    rt::TextBox box(&host);
    bool writing = false;
    QList<Call> calls;
    // Stores the text as the handler sees it, so a call that came before the new text was in place
    // would show up as a wrong entry.
    box.onChange([&] { calls << Call{box.text(), writing}; });
    box.setText(before);
    // Writing a non-empty start text runs the handler too; that call must not count.
    calls.clear();

    // The flag is up only while setText() runs. A call delivered later, from the event loop, would
    // be recorded with false and fail the comparison.
    writing = true;
    box.setText(written);
    writing = false;

    // The list holds as many copies as the row's changes, none for 0, so one comparison covers the
    // number of calls, their text and their nesting.
    QCOMPARE(calls, QList<Call>(changes, Call{written, true}));
    QCOMPARE(box.text(), written);
    // A written text is seen from its start, however long its padding.
    QCOMPARE(box.cursorPosition(), 0);
}

void TestTextBox::typingRunsChangePerKeystroke()
{
    Host host;
    rt::TextBox box(&host);
    // A widget gets the keyboard focus only in an active window, so the host is shown before
    // setFocus().
    host.showActive();
    box.setFocus();
    QList<Call> calls;
    bool writing = false;
    box.onChange([&] { calls << Call{box.text(), writing}; });

    typeKeys(&box, QStringLiteral("Bär"));
    QTest::keyClick(&box, Qt::Key_Backspace);

    // Three letters and one backspace give four calls, each with the text after its keystroke. The
    // flag stays false throughout, as nothing is written by setText().
    QCOMPARE(calls, QList<Call>({{"B", false}, {"Bä", false}, {"Bär", false}, {"Bä", false}}));
}

void TestTextBox::keystrokeThatChangesNothing()
{
    Host host;
    rt::TextBox box(&host);
    host.showActive();
    box.setFocus();
    box.setText(QStringLiteral("a"));
    int changes = 0;
    box.onChange([&] { ++changes; });

    box.selectAll();
    QTest::keyClick(&box, Qt::Key_A); // "a" over the selected "a"
    // Going from text to empty is one change by itself, so a total of 1 proves that the key over
    // the selection ran none.
    box.setText(QString());
    QCOMPARE(changes, 1);
    QTest::keyClick(&box, Qt::Key_Backspace); // in an empty box
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(changes, 1);
}

// Where the caret lands in a box that holds a padded field, or any text.
enum class CaretMove { ClickInPadding, ClickInsideText, End, Home, RightFromTextEnd, ShiftEnd };

void TestTextBox::caretAndThePadding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selected");

    // Five letters and 15 spaces: caret 5 is behind the word, 20 the very end.
    const QString apfel = QStringLiteral("Apfel").leftJustified(20);
    QTest::newRow("click in the padding: behind the word") << apfel << int(CaretMove::ClickInPadding) << 5 << 0;
    QTest::newRow("End: behind the word") << apfel << int(CaretMove::End) << 5 << 0;
    // 5 + 1 + 5 = 11: the space between the words belongs to the text, only the run behind the
    // last word is padding.
    QTest::newRow("End between two words: behind the second")
        << QStringLiteral("Apfel Birne").leftJustified(50) << int(CaretMove::End) << 11 << 0;
    QTest::newRow("End without padding: at the end") << QStringLiteral("Apfel") << int(CaretMove::End) << 5 << 0;
    // With no word to stop behind, the end of the text falls together with its start.
    QTest::newRow("End in a box of spaces only: at the front")
        << QString(20, QLatin1Char(' ')) << int(CaretMove::End) << 0 << 0;
    QTest::newRow("click inside the word: where clicked") << apfel << int(CaretMove::ClickInsideText) << 2 << 0;
    QTest::newRow("Home: at the front") << apfel << int(CaretMove::Home) << 0 << 0;
    QTest::newRow("arrow right goes on into the padding") << apfel << int(CaretMove::RightFromTextEnd) << 6 << 0;
    // The selection runs from caret 0, where setText() leaves it, across all 20 characters,
    // padding included.
    QTest::newRow("Shift+End selects to the very end") << apfel << int(CaretMove::ShiftEnd) << 20 << 20;
}

void TestTextBox::caretAndThePadding()
{
    QFETCH(QString, text);
    QFETCH(int, move);
    QFETCH(int, caret);
    QFETCH(int, selected);

    Host host;
    rt::TextBox box(&host);
    box.setPadded(true);
    box.setGeometry(10, 10, 233, 28);
    box.setText(text);
    host.showActive();
    box.setFocus();
    int changes = 0;
    box.onChange([&] { ++changes; });

    switch (CaretMove(move)) {
    case CaretMove::ClickInPadding:
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 8, box.height() / 2));
        break;
    case CaretMove::ClickInsideText: {
        // The caret's own rectangle at the wanted position gives a click point that fits whatever
        // font is in use. Going back to 0 makes sure that the click, not this call, brings the
        // caret to 2.
        box.setCursorPosition(caret);
        const QPoint at = box.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        box.setCursorPosition(0);
        QTest::mouseClick(&box, Qt::LeftButton, {}, at);
        break;
    }
    case CaretMove::End:
        QTest::keyClick(&box, Qt::Key_End);
        break;
    case CaretMove::Home:
        // Position 7 lies in the padding; from 0, where setText() leaves the caret, Home would
        // have nothing to do.
        box.setCursorPosition(7);
        QTest::keyClick(&box, Qt::Key_Home);
        break;
    case CaretMove::RightFromTextEnd:
        // End stops at 5, so one step right must give 6 and not jump back behind the word.
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClick(&box, Qt::Key_Right);
        break;
    case CaretMove::ShiftEnd:
        QTest::keyClick(&box, Qt::Key_End, Qt::ShiftModifier);
        break;
    }

    QCOMPARE(box.cursorPosition(), caret);
    QCOMPARE(int(box.selectedText().size()), selected);
    // Moving the caret must neither trim the padding nor run Change.
    QCOMPARE(box.text(), text);
    QCOMPARE(changes, 0);
}

void TestTextBox::contextMenuIsGerman()
{
    // Has to come before the menu is created, since Qt looks up the translated texts while
    // building the entries.
    setUpProgram();
    Host host;
    rt::TextBox box(&host);
    // The caller owns the menu. Declared after the box, it is deleted before it.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    // An entry's text may carry its shortcut behind a tab; only the part before it is compared,
    // with the & of the access key left in.
    for (const QAction *action : menu->actions())
        texts << action->text().section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(texts.contains(QStringLiteral("Einf&ügen")), qPrintable(texts.join(QLatin1Char(','))));
    QVERIFY2(texts.contains(QStringLiteral("Alles auswählen")), qPrintable(texts.join(QLatin1Char(','))));
}

QTEST_MAIN(TestTextBox)
#include "test_text_box.moc"
