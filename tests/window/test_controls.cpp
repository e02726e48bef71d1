// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "caption_controls.h"
#include "command_button.h"
#include "dialog_font.h"
#include "list_box.h"
#include "option_array.h"
#include "program_setup.h"
#include "text_box.h"

#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

namespace {

// A plain window holding the control under test, shown and active, so that
// keys and clicks reach it as they reach the program's window.
class Host : public QWidget
{
public:
    // Big enough for the fixed geometries used below; the button placed farthest out ends at x 345
    // and y 249.
    Host() { resize(400, 300); }
    // Call this after the controls are created and before any key or click is sent. Activation
    // arrives asynchronously from the window system, so the wait is needed: without it, keys could
    // be sent before the window can hand the focus to a control. It returns void because QVERIFY
    // leaves its function with a plain return.
    void showActive()
    {
        show();
        activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(this));
    }
};

// Maus, Apfel, Zebra in this order: the list shows Apfel, Maus, Zebra.
void addThreeTerms(rt::ListBox &list)
{
    for (const char *term : {"Maus", "Apfel", "Zebra"})
        list.addSorted(QString::fromLatin1(term));
}

// One run of a Change handler: the text the box held at that moment, and whether the test was
// inside its own setText call. nested is true when Change ran before that call returned, false
// when a key event caused it.
struct Call
{
    QString text;
    bool nested;
    // QCOMPARE needs this to compare two lists of calls element by element.
    friend bool operator==(const Call &a, const Call &b) { return a.text == b.text && a.nested == b.nested; }
};

// QCOMPARE finds this overload through the argument's namespace and prints a mismatch with it, for
// example as [Haus | nested]. The result is allocated on the heap and QCOMPARE frees it.
char *toString(const Call &c)
{
    // Both values go into one arg call, so a text that itself contains a percent sign and a digit
    // is not taken for a placeholder.
    return QTest::toString(
        QStringLiteral("[%1 | %2]").arg(c.text, c.nested ? QStringLiteral("nested") : QStringLiteral("event")));
}

// The expected order of the sorted list. Umlauts sort with their base letter, so Öl stands between
// Ofen and Ozean; where words differ only in case or umlaut, lower case comes first, then upper
// case, then the umlaut, as in apfel, Apfel, Äpfel. The words must stay distinct, because
// listSorted looks them up by text.
const QStringList germanOrder = {"apfel", "Apfel", "Äpfel", "Äther", "birke", "Birne",
                                 "Maus",  "Ofen",  "Öl",    "Ozean", "Zebra"};

} // namespace

Q_DECLARE_METATYPE(Call)

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    // The test runner calls the private slots in the order declared here. A slot whose name ends
    // in _data is not a test: it fills the table for the slot of the same name, which then runs
    // once per row.
    void textWrite_data();
    void textWrite();
    void typingRunsChangePerKeystroke();
    void keystrokeThatChangesNothing();
    void caretAndThePadding_data();
    void caretAndThePadding();

    void optionValueWrite_data();
    void optionValueWrite();
    void optionUserClick_data();
    void optionUserClick();
    void optionPutBackFromClick();

    void listSorted_data();
    void listSorted();
    void listIndex();
    void listKeepsItsSelection_data();
    void listKeepsItsSelection();
    void listDoubleClick();
    void listEnterLoadsEntry_data();
    void listEnterLoadsEntry();

    void accessKeysUnderEveryCaption_data();
    void accessKeysUnderEveryCaption();
    void accessKeysInTheWindow_data();
    void accessKeysInTheWindow();
    void accessKeyClicksAtOnce();

    void captionsFitTheirButtons_data();
    void captionsFitTheirButtons();
    void optionCaptionsFit();

    void contextMenuIsGerman();
    void fontsOfTheWindow_data();
    void fontsOfTheWindow();
    // Stands last, and so runs last, because it changes the application font, which the whole
    // process shares.
    void desktopFontLeavesTheFaces_data();
    void desktopFontLeavesTheFaces();
};

// ---- text box ----

void TestControls::textWrite_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("written");
    // The number of Change runs the write must cause, 0 or 1.
    QTest::addColumn<int>("changes");

    QTest::newRow("empty to text: one nested Change") << ""
                                                      << "Haus" << 1;
    QTest::newRow("text to empty: one nested Change") << "Haus"
                                                      << "" << 1;
    QTest::newRow("other text: one nested Change") << "Haus"
                                                   << "Maus" << 1;
    QTest::newRow("a trailing space more is a change") << "Haus"
                                                       << "Haus " << 1;
    QTest::newRow("the same text: nothing runs") << "Haus"
                                                 << "Haus" << 0;
    // Six letters padded with 44 spaces to 50 characters; the padding has to come back from text()
    // unshortened.
    QTest::newRow("a field at full width") << "" << QStringLiteral("Frucht").leftJustified(50) << 1;
    QTest::newRow("empty over empty: nothing runs") << ""
                                                    << "" << 0;
}

// The handler notes the flag writing, which is true only while the second setText runs. An entry
// marked nested therefore shows that Change ran inside the write and not later from the event
// loop.
void TestControls::textWrite()
{
    QFETCH(QString, before);
    QFETCH(QString, written);
    QFETCH(int, changes);

    Host host;
    rt::TextBox box(&host);
    bool writing = false;
    QList<Call> calls;
    box.onChange([&] { calls << Call{box.text(), writing}; });
    box.setText(before);
    // Writing the starting text may itself have run Change, so those calls are dropped before the
    // write under test.
    calls.clear();

    writing = true;
    box.setText(written);
    writing = false;

    // Builds the expected list by repetition: one nested call holding the new text when changes is
    // 1, an empty list when it is 0.
    QCOMPARE(calls, QList<Call>(changes, Call{written, true}));
    QCOMPARE(box.text(), written);
    // A written text is seen from its start, however long its padding.
    QCOMPARE(box.cursorPosition(), 0);
}

// Four keystrokes give four calls, each seeing the text as it stands after its key: B, Bä, Bär,
// and Bä again after Backspace. The flag is never set here, so each call is expected as an event.
void TestControls::typingRunsChangePerKeystroke()
{
    Host host;
    rt::TextBox box(&host);
    host.showActive();
    box.setFocus();
    QList<Call> calls;
    bool writing = false;
    box.onChange([&] { calls << Call{box.text(), writing}; });

    typeKeys(&box, QStringLiteral("Bär"));
    QTest::keyClick(&box, Qt::Key_Backspace);

    QCOMPARE(calls, QList<Call>({{"B", false}, {"Bä", false}, {"Bär", false}, {"Bä", false}}));
}

void TestControls::keystrokeThatChangesNothing()
{
    Host host;
    rt::TextBox box(&host);
    host.showActive();
    box.setFocus();
    // Written before the handler is registered, so this change is not counted.
    box.setText(QStringLiteral("a"));
    int changes = 0;
    box.onChange([&] { ++changes; });

    box.selectAll();
    QTest::keyClick(&box, Qt::Key_A); // "a" over the selected "a"
    box.setText(QString());
    // The single Change comes from emptying the box. Typing over the selection left the text at
    // "a" and must add nothing; if it did, the count would be 2.
    QCOMPARE(changes, 1);
    QTest::keyClick(&box, Qt::Key_Backspace); // in an empty box
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(changes, 1);
}

// Where the caret lands in a box that holds a padded field, or any text.
enum class CaretMove { ClickInPadding, ClickInsideText, End, Home, RightFromTextEnd, ShiftEnd };

void TestControls::caretAndThePadding_data()
{
    QTest::addColumn<QString>("text");
    // Holds a CaretMove as an int, so the enum need not be registered as a metatype; the test
    // casts it back.
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("caret");
    // The number of characters selected afterwards, 0 when the move only places the caret.
    QTest::addColumn<int>("selected");

    // Five letters and 15 spaces: position 5 is right behind the word, position 20 the very end.
    const QString apfel = QStringLiteral("Apfel").leftJustified(20);
    QTest::newRow("click in the padding: behind the word") << apfel << int(CaretMove::ClickInPadding) << 5 << 0;
    QTest::newRow("End: behind the word") << apfel << int(CaretMove::End) << 5 << 0;
    // 5 + 1 + 5 = 11: the single space between the words counts as text, and only the trailing
    // spaces count as padding.
    QTest::newRow("End between two words: behind the second")
        << QStringLiteral("Apfel Birne").leftJustified(50) << int(CaretMove::End) << 11 << 0;
    QTest::newRow("End without padding: at the end") << QStringLiteral("Apfel") << int(CaretMove::End) << 5 << 0;
    QTest::newRow("End in a box of spaces only: at the front")
        << QString(20, QLatin1Char(' ')) << int(CaretMove::End) << 0 << 0;
    QTest::newRow("click inside the word: where clicked") << apfel << int(CaretMove::ClickInsideText) << 2 << 0;
    QTest::newRow("Home: at the front") << apfel << int(CaretMove::Home) << 0 << 0;
    // End stops at 5 and one step to the right gives 6, so the padding stays reachable with the
    // arrow key.
    QTest::newRow("arrow right goes on into the padding") << apfel << int(CaretMove::RightFromTextEnd) << 6 << 0;
    // The selection runs from 0 to 20, padding included, unlike the plain End key, which stops at
    // 5.
    QTest::newRow("Shift+End selects to the very end") << apfel << int(CaretMove::ShiftEnd) << 20 << 20;
}

// Each row performs one caret move in a fresh box and then checks caret, selection and text. The
// handler is registered after the text is written, so the count of changes covers the move alone.
void TestControls::caretAndThePadding()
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
        // Clicks 8 pixels inside the right edge, at x 225 of 233, well behind the short word.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 8, box.height() / 2));
        break;
    case CaretMove::ClickInsideText: {
        // Lets the box work out the pixel position: the caret is put at the wanted place, its
        // rectangle is read, and the caret goes back to 0. The click then has to move it; without
        // the reset the check would pass even if the click did nothing.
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
        // Starts inside the padding, so that Home has a way to go to reach 0.
        box.setCursorPosition(7);
        QTest::keyClick(&box, Qt::Key_Home);
        break;
    case CaretMove::RightFromTextEnd:
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClick(&box, Qt::Key_Right);
        break;
    case CaretMove::ShiftEnd:
        // The caret is still at 0, where setText leaves it, so the selection begins at the front.
        QTest::keyClick(&box, Qt::Key_End, Qt::ShiftModifier);
        break;
    }

    QCOMPARE(box.cursorPosition(), caret);
    QCOMPARE(int(box.selectedText().size()), selected);
    // Moving the caret must neither trim the padding nor run Change.
    QCOMPARE(box.text(), text);
    QCOMPARE(changes, 0);
}

// ---- option buttons ----

void TestControls::optionValueWrite_data()
{
    // The option chosen beforehand, with -1 for none.
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("written");
    // The indexes the Click handler must receive, in order; an empty list means it must not run.
    QTest::addColumn<QList<int>>("clicks");

    QTest::newRow("none selected, write 0: Click(0)") << -1 << 0 << QList<int>({0});
    QTest::newRow("none selected, write 2: Click(2)") << -1 << 2 << QList<int>({2});
    QTest::newRow("0 selected, write 1: Click(1)") << 0 << 1 << QList<int>({1});
    QTest::newRow("2 selected, write 0: Click(0)") << 2 << 0 << QList<int>({0});
    QTest::newRow("1 selected, write 1: nothing") << 1 << 1 << QList<int>();
}

// A write by the program runs Click just as a user's choice does, but only when it changes the
// selection. The flag writing shows that Click ran before setValue returned.
void TestControls::optionValueWrite()
{
    QFETCH(int, selected);
    QFETCH(int, written);
    QFETCH(QList<int>, clicks);

    Host host;
    rt::OptionArray options(&host, 3);
    // For -1 nothing is written, since a new array starts without a selection.
    if (selected >= 0)
        options.setValue(selected);
    bool writing = false;
    QList<QPair<int, bool>> calls;
    // Registered after the starting option is set, so that this first write is not recorded.
    options.onClick([&](int index) { calls.append({index, writing}); });

    writing = true;
    options.setValue(written);
    writing = false;

    QList<QPair<int, bool>> expected;
    for (int index : clicks)
        expected.append({index, true});
    QCOMPARE(calls, expected);
    // Exactly the written option may be selected, which also shows that the former one was
    // released.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(options.value(i), i == written);
}

void TestControls::optionUserClick_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("clicks");

    QTest::newRow("an unselected option: Click once") << 1 << QList<int>({1});
    QTest::newRow("another unselected option: Click once") << 2 << QList<int>({2});
    QTest::newRow("the selected option: nothing") << 0 << QList<int>();
}

void TestControls::optionUserClick()
{
    QFETCH(int, clicked);
    QFETCH(QList<int>, clicks);

    Host host;
    rt::OptionArray options(&host, 3);
    for (int i = 0; i < 3; ++i) {
        // The tops lie at 10, 40 and 70 with a height of 20, so the buttons do not overlap and a
        // click hits just one.
        options.button(i)->setGeometry(10, 10 + 30 * i, 150, 20);
        options.setCaption(i, QStringLiteral("Option %1").arg(i));
    }
    options.setValue(0);
    host.showActive();
    QList<int> calls;
    options.onClick([&](int index) { calls << index; });

    QRadioButton *button = options.button(clicked);
    // Near the left edge, where the round indicator is drawn, so the click counts however short
    // the caption is.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));

    QCOMPARE(calls, clicks);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(options.value(i), i == clicked);
}

void TestControls::optionPutBackFromClick()
{
    // A Click procedure that refuses the user's choice puts the old option
    // back; that write runs Click again, nested, for the old option.
    Host host;
    rt::OptionArray options(&host, 3);
    for (int i = 0; i < 3; ++i)
        options.button(i)->setGeometry(10, 10 + 30 * i, 150, 20);
    options.setValue(0);
    host.showActive();
    QList<int> calls;
    options.onClick([&](int index) {
        calls << index;
        // Ends the recursion. The click on option 2 records 2 and writes 0; the nested run records
        // 0 and writes nothing more, which gives the list 2, 0.
        if (index != 0)
            options.setValue(0);
    });

    QTest::mouseClick(options.button(2), Qt::LeftButton, {}, QPoint(8, 10));

    QCOMPARE(calls, QList<int>({2, 0}));
    QCOMPARE(options.value(0), true);
    QCOMPARE(options.value(2), false);
    // Looks at the buttons themselves as well, because value() and what the user sees must agree
    // after the nested write.
    QVERIFY(options.button(0)->isChecked() && !options.button(1)->isChecked() && !options.button(2)->isChecked());
}

// ---- list ----

void TestControls::listSorted_data()
{
    QTest::addColumn<QStringList>("added");

    QStringList reversed = germanOrder;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("in order") << germanOrder;
    QTest::newRow("reversed") << reversed;
    QTest::newRow("upper case and umlauts first")
        << QStringList({"Zebra", "Öl", "Birne", "Äther", "Apfel", "Ozean", "birke", "Äpfel", "Maus", "apfel", "Ofen"});
}

// The words are added in three different orders and must end up in the same one. The number
// attached to each entry shows whether its data moves along with its text.
void TestControls::listSorted()
{
    QFETCH(QStringList, added);

    Host host;
    rt::ListBox list(&host);
    for (int k = 0; k < added.size(); ++k) {
        list.addSorted(added.at(k));
        // newIndex is where the latest entry went, so it is read right after addSorted, before
        // another insertion can shift the rows.
        QCOMPARE(list.item(list.newIndex())->text(), added.at(k));
        list.setItemData(list.newIndex(), k + 1);
    }

    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts << list.item(i)->text();
        // Each entry keeps its number however many were inserted before it.
        QCOMPARE(list.itemData(i), int(added.indexOf(list.item(i)->text())) + 1);
    }
    QCOMPARE(texts, germanOrder);
    // Inserting entries must not select one by itself.
    QCOMPARE(list.listIndex(), -1);
}

void TestControls::listIndex()
{
    Host host;
    rt::ListBox list(&host);
    addThreeTerms(list);
    QCOMPARE(list.listIndex(), -1);
    list.setListIndex(0);
    QCOMPARE(list.listIndex(), 0);
    // The index and the selection Qt keeps have to agree, so the selected item is checked too.
    QCOMPARE(list.selectedItems().first()->text(), QStringLiteral("Apfel"));
    list.setListIndex(2);
    QCOMPARE(list.listIndex(), 2);
    list.setListIndex(-1);
    QCOMPARE(list.listIndex(), -1);
    // Selects an entry first, so that clear() has a selection to remove and the -1 below means
    // something.
    list.setListIndex(1);
    list.clear();
    QCOMPARE(list.listIndex(), -1);
    QCOMPARE(list.count(), 0);
}

void TestControls::listKeepsItsSelection_data()
{
    // Picks the user action in the test's switch; the numbers have no other meaning.
    QTest::addColumn<int>("how");

    QTest::newRow("Ctrl+click on the selected entry") << 0;
    QTest::newRow("Ctrl+Space on the selected entry") << 1;
    QTest::newRow("click below the last entry") << 2;
}

void TestControls::listKeepsItsSelection()
{
    // Whenever the list is enabled one entry is selected; the user can move
    // the selection but not take it away.
    QFETCH(int, how);

    Host host;
    rt::ListBox list(&host);
    list.setGeometry(10, 10, 120, 150);
    addThreeTerms(list);
    host.showActive();
    list.setFocus();
    list.setListIndex(1);

    // visualItemRect answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the list itself.
    const QPoint onEntry = list.visualItemRect(list.item(1)).center();
    switch (how) {
    case 0:
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, onEntry);
        break;
    case 1:
        QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
        break;
    case 2:
        // Five pixels above the lower edge, in the empty area under the three short rows.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 5));
        break;
    }

    QCOMPARE(list.listIndex(), 1);
}

// The list starts on entry 0 and the clicks go to Zebra, entry 2. A single click must not run
// DblClick; the double click runs it once, and the handler already reads the new index 2.
void TestControls::listDoubleClick()
{
    Host host;
    rt::ListBox list(&host);
    list.setGeometry(10, 10, 120, 150);
    addThreeTerms(list);
    host.showActive();
    list.setListIndex(0);
    QList<int> seen;
    list.onDblClick([&] { seen << list.listIndex(); });

    const QPoint zebra = list.visualItemRect(list.item(2)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, zebra);
    QCOMPARE(seen, QList<int>());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, zebra);
    QCOMPARE(seen, QList<int>({2}));
}

void TestControls::listEnterLoadsEntry_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("selected");
    // The listIndex seen by each DblClick run; empty when the key must not run it.
    QTest::addColumn<QList<int>>("loaded");

    QTest::newRow("Return loads the selected entry")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1 << QList<int>({1});
    // Qt reports the Enter key of the keypad together with KeypadModifier, so a check for no
    // modifiers at all would miss it.
    QTest::newRow("keypad Enter loads the selected entry")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 2 << QList<int>({2});
    QTest::newRow("Shift+Return loads nothing")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << QList<int>();
    QTest::newRow("Space only selects") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1 << QList<int>();
    QTest::newRow("Return with nothing selected loads nothing")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers() << -1 << QList<int>();
}

// Return and keypad Enter run the list's DblClick as an event, and the key
// goes no further: a button of the window is never pressed by it.
void TestControls::listEnterLoadsEntry()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, selected);
    QFETCH(QList<int>, loaded);

    Host host;
    rt::ListBox list(&host);
    list.setGeometry(10, 10, 120, 150);
    addThreeTerms(list);
    rt::CommandButton button(&host);
    button.setGeometry(200, 10, 100, 40);
    button.setDefault(true);
    QStringList clicks;
    button.onClick([&] { clicks << QStringLiteral("clicked"); });
    host.showActive();
    list.setFocus();
    list.setListIndex(selected);
    QList<int> seen;
    // Records the index from inside the handler, so the result shows both how often DblClick ran
    // and which entry it would load.
    list.onDblClick([&] { seen << list.listIndex(); });

    QTest::keyClick(&list, Qt::Key(key), modifiers);

    QCOMPARE(seen, loaded);
    QCOMPARE(clicks, QStringList());
}

// ---- access keys ----

void TestControls::accessKeysUnderEveryCaption_data()
{
    // The captions of the two buttons in one state of the window. The ampersand marks the access
    // key, and it stays E for the first button and A for the second in each row, even where it has
    // to sit inside a word, as in vorn&ehmen. captionsFitTheirButtons uses the same table.
    QTest::addColumn<QString>("ende");
    QTest::addColumn<QString>("abbrechen");

    QTest::newRow("nothing pending") << "&Ende"
                                     << "Programm &abbrechen";
    QTest::newRow("Erfassen pending") << "&Erfasste Daten übernehmen"
                                      << "Erfassung &abbrechen";
    QTest::newRow("Ändern pending") << "Änderung übern&ehmen"
                                    << "Änderung &abbrechen";
    QTest::newRow("Löschen pending") << "Löschung vorn&ehmen"
                                     << "Löschung &abbrechen";
}

void TestControls::accessKeysUnderEveryCaption()
{
    QFETCH(QString, ende);
    QFETCH(QString, abbrechen);

    Host host;
    rt::CommandButton cmdAbbrechen(&host);
    rt::CommandButton cmdEnde(&host);
    rt::TextBox box(&host);
    cmdAbbrechen.setGeometry(8, 200, 137, 49);
    cmdEnde.setGeometry(200, 200, 145, 49);
    box.setGeometry(8, 8, 200, 28);
    cmdAbbrechen.setCaption(abbrechen);
    cmdEnde.setCaption(ende);
    QStringList clicks;
    cmdEnde.onClick([&] { clicks << QStringLiteral("Ende"); });
    cmdAbbrechen.onClick([&] { clicks << QStringLiteral("Abbrechen"); });
    host.showActive();
    box.setFocus();

    // The key is sent to the text box, which has the focus, so it has to find its way from there
    // to the button.
    QTest::keyClick(&box, Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(clicks, QStringList({"Ende"}));
    QTest::keyClick(&box, Qt::Key_A, Qt::AltModifier);
    // The list is not emptied in between, so the second comparison also shows that Alt+A did not
    // press the first button again.
    QTRY_COMPARE(clicks, QStringList({"Ende", "Abbrechen"}));
    // The letters of the access keys must not end up as typed text.
    QVERIFY(box.text().isEmpty());
}

void TestControls::accessKeysInTheWindow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("clicked");

    // Three modes, two states and two keys give 12 rows. Each row name is built from all three, so
    // a failure can be traced to its row.
    for (int mode : {0, 1, 2}) {
        const char *name = mode == 0 ? "Erfassen" : mode == 1 ? "Ändern" : "Löschen";
        for (bool pending : {false, true}) {
            QTest::addRow("%s, %s, Alt+E: cmdEnde", name, pending ? "pending" : "nothing pending")
                << mode << pending << 'e' << "cmdEnde";
            QTest::addRow("%s, %s, Alt+A: cmdAbbrechen", name, pending ? "pending" : "nothing pending")
                << mode << pending << 'a' << "cmdAbbrechen";
        }
    }
}

void TestControls::accessKeysInTheWindow()
{
    QFETCH(int, mode);
    QFETCH(bool, pending);
    QFETCH(char, letter);
    QFETCH(QString, clicked);

    WindowFixture f;
    f.start(fileOf({{"Zebra", "gestreift"}, {"Apfel", "Frucht"}}));
    frmTermika &w = f.w();
    if (mode != 0)
        f.clickOption(mode);
    // Work becomes pending in two ways: in mode 0 by typing a new term and its explanation, in
    // modes 1 and 2 by double-clicking an existing entry, which is why the start data contains
    // Apfel.
    if (pending && mode == 0) {
        f.type(w.txtBegriff, QStringLiteral("Haus"));
        f.type(w.txtErklaerung, QStringLiteral("Gebäude"));
    } else if (pending) {
        f.doubleClickEntry(QStringLiteral("Apfel"));
    }
    // Checks the preparation before the key is pressed; otherwise a row could pass in the wrong
    // state.
    QCOMPARE(int(w.vorgang_offen), int(pending ? rt::True : rt::False));
    QStringList clicks;
    // These connections come on top of those the window has, so its own handlers still run and the
    // real action takes place.
    QObject::connect(w.cmdEnde, &QPushButton::clicked, [&] { clicks << QStringLiteral("cmdEnde"); });
    QObject::connect(w.cmdAbbrechen, &QPushButton::clicked, [&] { clicks << QStringLiteral("cmdAbbrechen"); });
    // The deletion asks first; this run keeps the entry.
    if (pending && mode == 2 && letter == 'e')
        f.dialogs.answer({rt::AnswerNo});

    f.altKey(letter);

    QCOMPARE(clicks, QStringList({clicked}));
    QCOMPARE(f.dialogs.unanswered(), 0);
}

// The access key clicks while it is handled, not a moment later: keys that
// follow it never reach the box that had the focus.
void TestControls::accessKeyClicksAtOnce()
{
    Host host;
    rt::CommandButton cmdEnde(&host);
    rt::TextBox box(&host);
    cmdEnde.setGeometry(200, 200, 145, 49);
    box.setGeometry(8, 8, 200, 28);
    cmdEnde.setCaption(QStringLiteral("&Erfasste Daten übernehmen"));
    QStringList clicks;
    // Stores the text of the box at the moment of the click, so the comparison shows what had been
    // typed by then.
    cmdEnde.onClick([&] { clicks << box.text(); });
    host.showActive();
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("Frucht"));

    QTest::keyClick(&box, Qt::Key_E, Qt::AltModifier);
    // Compares at once instead of with QTRY_COMPARE: a waiting comparison would also accept a
    // click that comes later from a timer.
    QCOMPARE(clicks, QStringList({"Frucht"}));
    // The button must not be left drawn as pressed after the key.
    QVERIFY(!cmdEnde.isDown());
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    // Still one entry: the letters that follow must not cause a second click.
    QCOMPARE(clicks, QStringList({"Frucht"}));
}

// ---- captions fit ----

void TestControls::captionsFitTheirButtons_data()
{
    accessKeysUnderEveryCaption_data();
}

void TestControls::captionsFitTheirButtons()
{
    // Longer captions wrap onto a second line, for which the buttons are as
    // high as they are; none may lose a letter at the window's sizes.
    QFETCH(QString, ende);
    QFETCH(QString, abbrechen);

    WindowFixture f;
    f.start(QByteArray());
    const std::pair<rt::CommandButton *, QString> buttons[] = {{f.w().cmdEnde, ende}, {f.w().cmdAbbrechen, abbrechen}};
    for (const auto &[button, caption] : buttons) {
        button->setCaption(caption);
        // initFrom copies size, state and font data from the button, which the style needs to work
        // out the area left for the caption inside the frame.
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect area = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        // Lays the caption out as wrapped, centred text in that area. TextShowMnemonic keeps the
        // ampersand from taking up width. A text that does not fit gives a rectangle larger than
        // the area, which the contains check then catches.
        const QRect needed =
            metrics.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
        QVERIFY2(area.contains(needed), qPrintable(caption));
        // horizontalAdvance would measure the ampersand like any other character, so it is taken
        // out: &Ende is measured as Ende.
        const bool oneLine = metrics.horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) <= area.width();
        // Ties wrapping to need: a caption that fits on one line must take less than two line
        // heights, and one that does not must take at least two.
        QCOMPARE(needed.height() >= 2 * metrics.height(), !oneLine);
    }
}

void TestControls::optionCaptionsFit()
{
    WindowFixture f;
    f.start(QByteArray());
    for (int i = 0; i < f.w().optAuswahl->count(); ++i) {
        QRadioButton *button = f.w().optAuswahl->button(i);
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect area = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        // The tight rectangle is relative to the baseline and so begins above zero. That is why
        // only width and height are compared and not the position within the area.
        const QRect needed = button->fontMetrics().tightBoundingRect(button->text());
        QVERIFY2(needed.width() <= area.width() && needed.height() <= area.height(), qPrintable(button->text()));
    }
}

void TestControls::contextMenuIsGerman()
{
    // Has to come first: the actions take their texts when the menu is created, and a later change
    // of language would not reach them.
    setUpProgram();
    Host host;
    rt::TextBox box(&host);
    // The caller owns the menu. It is declared after the box and so destroyed before it.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    // An action's text may carry its shortcut behind a tab; only the part before the tab is
    // compared.
    for (const QAction *action : menu->actions())
        texts << action->text().section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(texts.contains(QStringLiteral("Einf&ügen")), qPrintable(texts.join(QLatin1Char(','))));
    QVERIFY2(texts.contains(QStringLiteral("Alles auswählen")), qPrintable(texts.join(QLatin1Char(','))));
}

// A desktop theme sets an application font, or one for lists, of its own
// once the window is shown.
void TestControls::desktopFontLeavesTheFaces_data()
{
    // The widget class the font is set for; empty means the whole application.
    QTest::addColumn<QString>("forClass");

    QTest::newRow("application font") << QString();
    QTest::newRow("font for item views") << "QAbstractItemView";
    QTest::newRow("font for lists") << "QListWidget";
}

void TestControls::desktopFontLeavesTheFaces()
{
    QFETCH(QString, forClass);

    // Differs from the window's fonts in family and in size, 16 points against 8 and 12, so a
    // control that takes it over is noticed.
    const QFont desktop(QStringLiteral("DejaVu Serif"), 16);
    // Kept in a variable because setFont is given a pointer into it, which must stay valid during
    // the call.
    const QByteArray className = forClass.toLatin1();
    WindowFixture f;
    f.start(zebraApfelMaus());
    // Set after the window has started, so it reaches controls that already exist.
    QApplication::setFont(desktop, forClass.isEmpty() ? nullptr : className.constData());

    const QFont small = rt::dialogFont(8);
    QCOMPARE(f.w().lstBegriffe->font().family(), small.family());
    QCOMPARE(f.w().lstBegriffe->font().pointSize(), 8);
    // The entries are drawn in it as well, rows as high as the small face needs.
    const int rowHeight = f.w().lstBegriffe->visualItemRect(f.w().lstBegriffe->item(0)).height();
    // A row laid out for the 16 point font would be at least as high as that font, so a lower row
    // shows the small face is in use.
    QVERIFY2(rowHeight < QFontMetrics(desktop).height(), qPrintable(QString::number(rowHeight)));
    for (QWidget *control : std::initializer_list<QWidget *>{f.w().txtBegriff, f.w().cmdEnde, f.w().lblBegriffe,
                                                             f.w().optAuswahl->button(0)}) {
        QCOMPARE(control->font().family(), small.family());
        QCOMPARE(control->font().pointSize(), 12);
    }
    // Set without a class name, this replaces the application font and also drops the fonts
    // registered for single classes.
    QApplication::setFont(small);
}

void TestControls::fontsOfTheWindow_data()
{
    // The name of a control, or empty for the application font.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("points");

    // A message box has no font of its own either.
    QTest::newRow("default window font") << "" << 8;
    QTest::newRow("list: the default") << "lstBegriffe" << 8;
    QTest::newRow("term box") << "txtBegriff" << 12;
    QTest::newRow("label") << "lblBegriffe" << 12;
    QTest::newRow("command button") << "cmdEnde" << 12;
}

void TestControls::fontsOfTheWindow()
{
    QFETCH(QString, control);
    QFETCH(int, points);

    WindowFixture f;
    f.start(QByteArray());
    // Each name in the table above needs an entry here: value() returns a null pointer for an
    // unknown name, and font() is called on the result straight away.
    const QHash<QString, const QWidget *> controls = {{QStringLiteral("lstBegriffe"), f.w().lstBegriffe},
                                                      {QStringLiteral("txtBegriff"), f.w().txtBegriff},
                                                      {QStringLiteral("lblBegriffe"), f.w().lblBegriffe},
                                                      {QStringLiteral("cmdEnde"), f.w().cmdEnde}};
    const QFont font = control.isEmpty() ? QApplication::font() : controls.value(control)->font();
    // value(0) gives an empty string if the font lists no family, so that case ends as a failed
    // comparison and not as an access out of range.
    QCOMPARE(font.families().value(0), QStringLiteral("Liberation Sans"));
    QCOMPARE(font.pointSize(), points);
}

// Creates the QApplication that widgets need before any test runs. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
