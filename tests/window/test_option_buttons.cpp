// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The option buttons as one array: its value written, a click, a click put back.

#include "control_host.h"
#include "option_array.h"

#include <QRadioButton>
#include <QTest>

// Checks when an option array runs its Click handler and which option is on afterwards. A write by
// setValue() and a click by the mouse both run it, but only if the selection changes. Each test
// sets the starting option before it installs the handler, so that this first write is not among
// the calls it notes, and then compares the calls and the state of all three options.
class TestOptionButtons : public QObject
{
    Q_OBJECT

private slots:
    void optionValueWrite_data();
    void optionValueWrite();
    void optionUserClick_data();
    void optionUserClick();
    void optionPutBackFromClick();
};

void TestOptionButtons::optionValueWrite_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("written");
    QTest::addColumn<QList<int>>("clicks");

    // A selected value of -1 means that no option is set beforehand.
    QTest::newRow("none selected, write 0: Click(0)") << -1 << 0 << QList<int>({0});
    QTest::newRow("none selected, write 2: Click(2)") << -1 << 2 << QList<int>({2});
    QTest::newRow("0 selected, write 1: Click(1)") << 0 << 1 << QList<int>({1});
    QTest::newRow("2 selected, write 0: Click(0)") << 2 << 0 << QList<int>({0});
    QTest::newRow("1 selected, write 1: nothing") << 1 << 1 << QList<int>();
}

void TestOptionButtons::optionValueWrite()
{
    QFETCH(int, selected);
    QFETCH(int, written);
    QFETCH(QList<int>, clicks);

    Host host;
    rt::OptionArray options(&host, 3);
    if (selected >= 0)
        options.setValue(selected);
    // True only while the write under test runs. A noted pair such as {0, true} shows that the
    // handler ran inside setValue(), before it returned.
    bool writing = false;
    QList<QPair<int, bool>> calls;
    options.onClick([&](int index) { calls.append({index, writing}); });

    writing = true;
    options.setValue(written);
    writing = false;

    // With 2 selected and 0 written, the one call expected is {0, true}; the option that goes off
    // gets no Click of its own.
    QList<QPair<int, bool>> expected;
    for (int index : clicks)
        expected.append({index, true});
    QCOMPARE(calls, expected);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(options.value(i), i == written);
}

void TestOptionButtons::optionUserClick_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("clicks");

    QTest::newRow("an unselected option: Click once") << 1 << QList<int>({1});
    QTest::newRow("another unselected option: Click once") << 2 << QList<int>({2});
    // The row relies on the test selecting option 0 first.
    QTest::newRow("the selected option: nothing") << 0 << QList<int>();
}

void TestOptionButtons::optionUserClick()
{
    QFETCH(int, clicked);
    QFETCH(QList<int>, clicks);

    Host host;
    rt::OptionArray options(&host, 3);
    for (int i = 0; i < 3; ++i) {
        // The tops are at 10, 40 and 70 with a height of 20, so no button covers another and each
        // click meets the one meant.
        options.button(i)->setGeometry(10, 10 + 30 * i, 150, 20);
        options.setCaption(i, QStringLiteral("Option %1").arg(i));
    }
    options.setValue(0);
    host.showActive();
    QList<int> calls;
    options.onClick([&](int index) { calls << index; });

    QRadioButton *button = options.button(clicked);
    // Near the left edge at half height, where a radio button has its round mark.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));

    QCOMPARE(calls, clicks);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(options.value(i), i == clicked);
}

void TestOptionButtons::optionPutBackFromClick()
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
    // The click on 2 notes 2 and writes 0; that write calls this handler again, which notes 0 and
    // writes nothing, so the nesting ends there. Without the condition it would rest on setValue()
    // alone to stop it.
    options.onClick([&](int index) {
        calls << index;
        if (index != 0)
            options.setValue(0);
    });

    QTest::mouseClick(options.button(2), Qt::LeftButton, {}, QPoint(8, 10));

    QCOMPARE(calls, QList<int>({2, 0}));
    QCOMPARE(options.value(0), true);
    QCOMPARE(options.value(2), false);
    // Asks the buttons themselves as well, since the click had checked button 2 before the handler
    // put option 0 back.
    QVERIFY(options.button(0)->isChecked() && !options.button(1)->isChecked() && !options.button(2)->isChecked());
}

QTEST_MAIN(TestOptionButtons)
#include "test_option_buttons.moc"
