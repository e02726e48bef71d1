// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The sorted list: its German order, item data, selection, double-click and Enter.

#include "command_button.h"
#include "control_host.h"
#include "list_box.h"

#include <QTest>

namespace {

// Maus, Apfel, Zebra in this order: the list shows Apfel, Maus, Zebra.
void addThreeTerms(rt::ListBox &list)
{
    // Keep these terms plain ASCII: fromLatin1 takes each byte as one character, so an umlaut in
    // UTF-8 would become two.
    for (const char *term : {"Maus", "Apfel", "Zebra"})
        list.addSorted(QString::fromLatin1(term));
}

// Letters are compared first without case or umlaut: birke stands before Birne, and Öl between
// Ofen and Ozean. Only words equal in that respect are told apart further, lower case before upper
// and the plain vowel before the umlaut: apfel, Apfel, Äpfel. By code point Äther and Öl would
// come after Zebra. No text may occur twice, as listSorted finds an entry's number by its text.
const QStringList germanOrder = {"apfel", "Apfel", "Äpfel", "Äther", "birke", "Birne",
                                 "Maus",  "Ofen",  "Öl",    "Ozean", "Zebra"};

} // namespace

// Checks the sorted list box by itself, outside the program's window. Each test builds its own
// host and list, so nothing carries over but the constant order. The tests of mouse and keys show
// the host first, then send events and read the result from listIndex() or from a handler given to
// onDblClick(), which notes the index at the moment it runs.
class TestListBox : public QObject
{
    Q_OBJECT

private slots:
    void listSorted_data();
    void listSorted();
    void listIndex();
    void listKeepsItsSelection_data();
    void listKeepsItsSelection();
    void listDoubleClick();
    void listEnterLoadsEntry_data();
    void listEnterLoadsEntry();
};

void TestListBox::listSorted_data()
{
    QTest::addColumn<QStringList>("added");

    QStringList reversed = germanOrder;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("in order") << germanOrder;
    // Every entry here goes in front of all earlier ones, so the numbers set before must move
    // along with their entries; in the row above each is appended.
    QTest::newRow("reversed") << reversed;
    QTest::newRow("upper case and umlauts first")
        << QStringList({"Zebra", "Öl", "Birne", "Äther", "Apfel", "Ozean", "birke", "Äpfel", "Maus", "apfel", "Ofen"});
}

void TestListBox::listSorted()
{
    QFETCH(QStringList, added);

    Host host;
    rt::ListBox list(&host);
    // The numbers start at 1. A text that is not among the added ones gives -1 from indexOf and so
    // expects 0, a number no entry was given.
    for (int k = 0; k < added.size(); ++k) {
        list.addSorted(added.at(k));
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
    QCOMPARE(list.listIndex(), -1);
}

void TestListBox::listIndex()
{
    Host host;
    rt::ListBox list(&host);
    addThreeTerms(list);
    QCOMPARE(list.listIndex(), -1);
    list.setListIndex(0);
    QCOMPARE(list.listIndex(), 0);
    QCOMPARE(list.selectedItems().first()->text(), QStringLiteral("Apfel"));
    list.setListIndex(2);
    QCOMPARE(list.listIndex(), 2);
    list.setListIndex(-1);
    QCOMPARE(list.listIndex(), -1);
    // Selects an entry again, so that the -1 after clear() cannot be left over from the line
    // before.
    list.setListIndex(1);
    list.clear();
    QCOMPARE(list.listIndex(), -1);
    QCOMPARE(list.count(), 0);
}

void TestListBox::listKeepsItsSelection_data()
{
    QTest::addColumn<int>("how");

    QTest::newRow("Ctrl+click on the selected entry") << 0;
    QTest::newRow("Ctrl+Space on the selected entry") << 1;
    QTest::newRow("click below the last entry") << 2;
}

void TestListBox::listKeepsItsSelection()
{
    // Whenever the list is enabled one entry is selected; the user can move
    // the selection but not take it away.
    QFETCH(int, how);

    Host host;
    rt::ListBox list(&host);
    list.setGeometry(10, 10, 120, 150);
    addThreeTerms(list);
    // The host must be shown and active before setFocus(), as keys reach a widget through the
    // focus of the active window.
    host.showActive();
    list.setFocus();
    list.setListIndex(1);

    // visualItemRect() counts in the viewport's coordinates, which is why mouse events go to
    // viewport() while keys go to the list itself.
    const QPoint onEntry = list.visualItemRect(list.item(1)).center();
    switch (how) {
    case 0:
        // In Qt's own single selection, Ctrl with a click on the selected item deselects it.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, onEntry);
        break;
    case 1:
        QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
        break;
    case 2:
        // Five pixels above the lower edge, below the three rows, so the click meets no entry.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, list.viewport()->height() - 5));
        break;
    }

    QCOMPARE(list.listIndex(), 1);
}

void TestListBox::listDoubleClick()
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
    // The single click has selected Zebra without running the handler.
    QCOMPARE(seen, QList<int>());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, zebra);
    QCOMPARE(seen, QList<int>({2}));
}

void TestListBox::listEnterLoadsEntry_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("selected");
    // Holds the index seen at each run of the handler; an empty list means that it must not run.
    QTest::addColumn<QList<int>>("loaded");

    QTest::newRow("Return loads the selected entry")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1 << QList<int>({1});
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
void TestListBox::listEnterLoadsEntry()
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
    // As the default button it is the one that a Return not used up by the list would press.
    button.setDefault(true);
    QStringList clicks;
    button.onClick([&] { clicks << QStringLiteral("clicked"); });
    host.showActive();
    list.setFocus();
    list.setListIndex(selected);
    QList<int> seen;
    // Set after the selection was written, so that what is noted comes from the key alone.
    list.onDblClick([&] { seen << list.listIndex(); });

    QTest::keyClick(&list, Qt::Key(key), modifiers);

    QCOMPARE(seen, loaded);
    QCOMPARE(clicks, QStringList());
}

QTEST_MAIN(TestListBox)
#include "test_list_box.moc"
