// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "caption_controls.h"
#include "command_button.h"
#include "list_box.h"
#include "option_array.h"
#include "text_box.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTest>

namespace {

QAccessibleInterface *of(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QStringList labelsOf(QAccessibleInterface *control)
{
    QStringList names;
    const auto relations = control->relations(QAccessible::Label);
    for (const auto &relation : relations)
        names << relation.first->text(QAccessible::Name);
    return names;
}

QStringList entryNames(QAccessibleInterface *list)
{
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        names << list->child(i)->text(QAccessible::Name);
    return names;
}

QStringList actionsOf(QAccessibleInterface *entry)
{
    return entry->actionInterface() ? entry->actionInterface()->actionNames() : QStringList();
}

} // namespace

// The window as a screen reader reads it, through the toolkit's accessibility
// interfaces.
class TestAccessible : public QObject
{
    Q_OBJECT

private slots:
    void windowIsAFrame();
    void optionsNamedByTheirFrame();
    void entriesNamedWithoutPadding();
    void entryLoads_data();
    void entryLoads();
    void entryToggleOnlySelects();
    void queuedLoadAfterListDisabled_data();
    void queuedLoadAfterListDisabled();
    void entryFocusedOnlyWithTheList();
    void loadedTermHeardWithTheButton_data();
    void loadedTermHeardWithTheButton();
};

void TestAccessible::windowIsAFrame()
{
    WindowFixture f;
    f.start(threeRecordsFile());
    QAccessibleInterface *window = of(&f.w());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Termika"));
    QCOMPARE(window->childCount(), 12);
}

void TestAccessible::optionsNamedByTheirFrame()
{
    WindowFixture f;
    f.start(threeRecordsFile());
    frmTermika &w = f.w();
    QCOMPARE(of(w.fraAuswahl)->text(QAccessible::Name), QStringLiteral("Wählen Sie"));
    const QStringList captions = {"erfassen", "ändern", "löschen"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *option = of(w.optAuswahl->button(i));
        QCOMPARE(option->role(), QAccessible::RadioButton);
        QCOMPARE(option->text(QAccessible::Name), captions.at(i));
        QCOMPARE(labelsOf(option), QStringList({"Wählen Sie"}));
        QVERIFY(option->state().checkable);
        QCOMPARE(bool(option->state().checked), i == 0);
        QVERIFY(option->parent()->object() == &w);
    }
    // The boxes keep the labels that name them; the frame labels only options.
    QCOMPARE(labelsOf(of(w.txtBegriff)), QStringList({"Begriff"}));
    QCOMPARE(labelsOf(of(w.lstBegriffe)), QStringList({"Begriffe"}));

    f.clickOption(2);
    QVERIFY(of(w.optAuswahl->button(2))->state().checked);
    QVERIFY(!of(w.optAuswahl->button(0))->state().checked);
}

void TestAccessible::entriesNamedWithoutPadding()
{
    WindowFixture f;
    f.start(threeRecordsFile());
    QAccessibleInterface *list = of(f.w().lstBegriffe);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(entryNames(list), QStringList({"Apfel", "Maus", "Zebra"}));
    // The entries themselves keep the full width of the field.
    QCOMPARE(f.listTexts().first(), QStringLiteral("Apfel").leftJustified(20));
    QAccessibleInterface *maus = list->child(1);
    QCOMPARE(maus->role(), QAccessible::ListItem);
    QVERIFY(list->child(1) == maus);
    QCOMPARE(list->indexOfChild(maus), 1);
    QVERIFY(maus->parent() == list);

    // A refilled list is read afresh; the entries of the old rows are gone.
    f.addEntry(QStringLiteral("Igel"), QStringLiteral("stachlig"));
    QCOMPARE(entryNames(list), QStringList({"Apfel", "Igel", "Maus", "Zebra"}));
    QCOMPARE(list->indexOfChild(list->child(3)), 3);
}

void TestAccessible::entryLoads_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("satzNr");
    QTest::addColumn<QString>("focus");

    QTest::newRow("Ändern: Zebra, focus in the term box") << 1 << 2 << 1 << "txtBegriff";
    QTest::newRow("Löschen: Maus, focus on cmdEnde") << 2 << 1 << 3 << "cmdEnde";
    QTest::newRow("Erfassen: the list is disabled, nothing loads") << 0 << 1 << 0 << "txtBegriff";
}

// The entry's press action does what a double-click on it does: it selects
// the entry and loads it into the boxes.
void TestAccessible::entryLoads()
{
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(int, satzNr);
    QFETCH(QString, focus);

    WindowFixture f;
    f.start(threeRecordsFile());
    frmTermika &w = f.w();
    if (mode != 0)
        f.clickOption(mode);
    QAccessibleInterface *entry = of(w.lstBegriffe)->child(row);
    const QString press = QAccessibleActionInterface::pressAction();
    QCOMPARE(actionsOf(entry).contains(press), mode != 0);

    entry->actionInterface()->doAction(press);

    if (mode == 0) {
        QCoreApplication::processEvents();
        QCOMPARE(int(w.satz_nr), 0);
        QVERIFY(w.txtBegriff->text().isEmpty());
        return;
    }
    QTRY_COMPARE(int(w.satz_nr), satzNr);
    QCOMPARE(w.lstBegriffe->listIndex(), row);
    QVERIFY(entry->state().selected);
    QCOMPARE(w.txtBegriff->text().trimmed(), entry->text(QAccessible::Name));
    QCOMPARE(f.focusName(), focus);
    QCOMPARE(int(w.vorgang_offen), int(rt::True));
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>());
}

// Selecting through the interface moves the selection but loads nothing, and
// never leaves the list without a selected entry.
void TestAccessible::entryToggleOnlySelects()
{
    WindowFixture f;
    f.start(threeRecordsFile());
    frmTermika &w = f.w();
    f.clickOption(1);
    QAccessibleInterface *list = of(w.lstBegriffe);
    const QString toggle = QAccessibleActionInterface::toggleAction();
    QVERIFY(actionsOf(list->child(2)).contains(toggle));

    list->child(2)->actionInterface()->doAction(toggle);
    QCOMPARE(w.lstBegriffe->listIndex(), 2);
    list->child(2)->actionInterface()->doAction(toggle);
    QCOMPARE(w.lstBegriffe->listIndex(), 2);
    QVERIFY(list->child(2)->state().selected);
    QVERIFY(!list->child(0)->state().selected);
    QCOMPARE(int(w.satz_nr), 0);
    QVERIFY(w.txtBegriff->text().isEmpty());
}

void TestAccessible::queuedLoadAfterListDisabled_data()
{
    QTest::addColumn<QString>("load"); // how the entry is asked to load
    QTest::addColumn<QString>("between"); // what disables the list before it runs

    QTest::newRow("Press, then a switch to Erfassen") << "press"
                                                      << "erfassen";
    QTest::newRow("Return, then a switch to Erfassen") << "return"
                                                       << "erfassen";
    QTest::newRow("second Press, the last entry deleted meanwhile") << "press"
                                                                    << "delete last";
    QTest::newRow("Return, the last entry deleted meanwhile") << "return"
                                                              << "delete last";
}

// A request to load an entry that waits in the queue while the list is
// enabled, and is handled only after the list was disabled, loads nothing.
void TestAccessible::queuedLoadAfterListDisabled()
{
    QFETCH(QString, load);
    QFETCH(QString, between);

    WindowFixture f;
    const bool deleteLast = between == QLatin1String("delete last");
    f.start(deleteLast ? fileOf({{QStringLiteral("Apfel"), QStringLiteral("Kernobst")}}) : threeRecordsFile());
    frmTermika &w = f.w();
    f.clickOption(2);
    if (deleteLast) {
        // The first Press loads the only entry.
        of(w.lstBegriffe)->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(int(w.satz_nr), 1);
    }
    QVERIFY(w.lstBegriffe->isEnabled());

    if (load == QLatin1String("press"))
        of(w.lstBegriffe)->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    else
        QCoreApplication::postEvent(w.lstBegriffe, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));

    if (deleteLast) {
        f.dialogs.answer({rt::AnswerYes});
        f.click(w.cmdEnde);
        QCOMPARE(int(w.tabelle.anzahl), 0);
    } else {
        f.clickOption(0);
        QCOMPARE(int(w.modus), int(frmTermika::Erfassen));
    }
    QVERIFY(!w.lstBegriffe->isEnabled());
    const int satzNr = w.satz_nr;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QVERIFY(w.txtBegriff->text().isEmpty());
    QVERIFY(w.txtErklaerung->text().isEmpty());
    QCOMPARE(int(w.satz_nr), satzNr);
    QCOMPARE(int(w.vorgang_offen), int(rt::False));
    QCOMPARE(f.endCaption(), QStringLiteral("&Ende"));
}

// The current entry counts as focused only while the list has the keyboard
// focus; with the focus on a button, the button alone is focused.
void TestAccessible::entryFocusedOnlyWithTheList()
{
    WindowFixture f;
    f.start(threeRecordsFile());
    frmTermika &w = f.w();
    f.clickOption(2);
    QAccessibleInterface *list = of(w.lstBegriffe);
    w.lstBegriffe->setFocus();
    QTRY_VERIFY(w.lstBegriffe->hasFocus());
    QVERIFY(list->child(0)->state().focused);
    QVERIFY(list->focusChild() == list->child(0));

    QTest::keyClick(w.lstBegriffe, Qt::Key_Return);
    QCOMPARE(f.focusName(), QStringLiteral("cmdEnde"));
    QVERIFY(!list->child(0)->state().focused);
    QVERIFY(of(w.cmdEnde)->state().focused);
}

void TestAccessible::loadedTermHeardWithTheButton_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("load"); // "return" on the entry, or its "press" action
    QTest::addColumn<QString>("then"); // what happens after the load
    QTest::addColumn<QString>("note"); // what cmdEnde tells besides its caption

    QTest::newRow("Löschen, Return on Maus") << 2 << "return"
                                             << ""
                                             << "Maus";
    QTest::newRow("Löschen, the Press action on Maus") << 2 << "press"
                                                       << ""
                                                       << "Maus";
    QTest::newRow("Löschen, the focus moves on with Tab") << 2 << "return"
                                                          << "tab"
                                                          << "";
    QTest::newRow("Löschen, cancelled with Alt+A") << 2 << "return"
                                                   << "cancel"
                                                   << "";
    QTest::newRow("Löschen, deleted") << 2 << "return"
                                      << "delete"
                                      << "";
    QTest::newRow("Ändern: the focus goes to the term box") << 1 << "return"
                                                            << ""
                                                            << "";
}

// Loading an entry in Löschen moves the focus to the button that deletes it;
// a screen reader hears the term with the button then, and only then.
void TestAccessible::loadedTermHeardWithTheButton()
{
    QFETCH(int, mode);
    QFETCH(QString, load);
    QFETCH(QString, then);
    QFETCH(QString, note);

    WindowFixture f;
    f.start(threeRecordsFile());
    frmTermika &w = f.w();
    f.clickOption(mode);
    QAccessibleInterface *button = of(w.cmdEnde);
    if (load == QLatin1String("press")) {
        of(w.lstBegriffe)->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(int(w.satz_nr), 3);
    } else {
        w.lstBegriffe->setFocus();
        QTest::keyClick(w.lstBegriffe, Qt::Key_Down);
        QTest::keyClick(w.lstBegriffe, Qt::Key_Return);
        QCOMPARE(int(w.satz_nr), 3);
    }

    if (then == QLatin1String("tab")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!w.cmdEnde->hasFocus());
        w.cmdEnde->setFocus();
    } else if (then == QLatin1String("cancel")) {
        f.altKey('a');
        w.cmdEnde->setFocus();
    } else if (then == QLatin1String("delete")) {
        f.dialogs.answer({rt::AnswerYes});
        f.altKey('e');
        QCOMPARE(int(w.tabelle.anzahl), 2);
    }
    QCOMPARE(button->text(QAccessible::Description), note);
    // Nothing that the eye sees: the caption and the tool tip stay as they are.
    if (then.isEmpty())
        QCOMPARE(w.cmdEnde->text(),
                 mode == 2 ? QStringLiteral("Löschung vorn&ehmen") : QStringLiteral("Änderung übern&ehmen"));
    QVERIFY(w.cmdEnde->toolTip().isEmpty());
}

QTEST_MAIN(TestAccessible)
#include "test_accessible.moc"
