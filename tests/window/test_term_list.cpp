// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "command_button.h"
#include "list_box.h"
#include "text_box.h"

#include <QTest>

namespace {

// Checks the term list: the order in which it is filled, and how an entry picked by double-click
// or Enter gets into the two boxes. Each list entry carries its record number as item data, which
// leads from the sorted position back to the record in the table. Loading writes the term box
// first and the explanation box second, and the button captions follow each write, so Moment holds
// what can be seen of the window at one instant. The tests start from file bytes and read the
// result from the window itself.
struct Moment
{
    QString begriff;
    bool erklaerungEnabled = false;
    int vorgangOffen = 0;
    QString ende;
    QString abbrechen;
    friend bool operator==(const Moment &a, const Moment &b)
    {
        return a.begriff == b.begriff && a.erklaerungEnabled == b.erklaerungEnabled && a.vorgangOffen == b.vorgangOffen
               && a.ende == b.ende && a.abbrechen == b.abbrechen;
    }
};

// QCOMPARE finds this overload through the namespace of Moment and prints both sides with it when
// they differ. It frees the returned text itself, which is why the text comes from
// QTest::toString.
char *toString(const Moment &m)
{
    return QTest::toString(QStringLiteral("[%1 | %2 | %3 | %4 | %5]")
                               .arg(m.begriff)
                               .arg(m.erklaerungEnabled)
                               .arg(m.vorgangOffen)
                               .arg(m.ende, m.abbrechen));
}

// Reads the live widgets, so it can be called from inside a signal handler while an entry is only
// half loaded.
Moment momentOf(frmTermika &w)
{
    return {w.txtBegriff->text(), w.txtErklaerung->isEnabled(), int(w.vorgang_offen), w.cmdEnde->text(),
            w.cmdAbbrechen->text()};
}

} // namespace

// Makes the two types usable as test columns. The macro specializes a Qt template and therefore
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(Moment)

class TestTermList : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void doubleClick_data();
    void doubleClick();
    void captionsRunTwice_data();
    void captionsRunTwice();
    void secondEntryReplacesEdits();
    void enterLoadsEntry_data();
    void enterLoadsEntry();
    void disabledInErfassen();
};

void TestTermList::fill_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<int>>("itemData");

    QTest::newRow("empty table: empty list") << Records() << QStringList() << QList<int>();
    QTest::newRow("Zebra Apfel Maus") << threeRecords() << QStringList({"Apfel", "Maus", "Zebra"})
                                      << QList<int>({2, 3, 1});
    // Neither letter case nor an umlaut separates a word from its
    // neighbours; within a word the lower case comes first.
    const QStringList german = {"Zebra", "Öl",    "Birne", "Äther", "Apfel", "Ozean",
                                "birke", "Äpfel", "Maus",  "apfel", "Ofen"};
    Records germanRecords;
    for (const QString &t : german)
        germanRecords.append({t, QStringLiteral("x")});
    // An umlaut sorts as its base letter: Äther follows Äpfel because t comes after p, and Öl
    // falls between Ofen and Ozean. The numbers are positions in the file, so apfel, written
    // tenth, comes first with 10.
    QTest::newRow("German dictionary order")
        << germanRecords
        << QStringList({"apfel", "Apfel", "Äpfel", "Äther", "birke", "Birne", "Maus", "Ofen", "Öl", "Ozean", "Zebra"})
        << QList<int>({10, 5, 8, 4, 7, 3, 9, 11, 2, 6, 1});
    // The two Maus entries look alike in the list; only the item data 1 and 3 tell them apart, and
    // the earlier record stays in front.
    QTest::newRow("equal terms keep their record numbers")
        << Records({{"Maus", "a"}, {"Igel", "b"}, {"Maus", "c"}}) << QStringList({"Igel", "Maus", "Maus"})
        << QList<int>({2, 1, 3});
    // The space belongs to the term and is not trimmed, so record 2 comes before record 1.
    QTest::newRow("leading space sorts first")
        << Records({{"Birne", "a"}, {" Zitrone", "b"}}) << QStringList({" Zitrone", "Birne"}) << QList<int>({2, 1});
}

void TestTermList::fill()
{
    QFETCH(Records, records);
    QFETCH(QStringList, list);
    QFETCH(QList<int>, itemData);

    WindowFixture f;
    f.start(fileOf(records));
    QCOMPARE(f.listTexts(), paddedTerms(list));
    QCOMPARE(f.listItemData(), itemData);
    // Filling the list selects nothing.
    QCOMPARE(f.w().lstBegriffe->listIndex(), -1);
    QVERIFY(!f.w().lstBegriffe->isEnabled());
}

// The record number is the place in the file, not in the list: Zebra is the last entry shown but
// record 1. The focus goes where the next step is expected, to the term for changing and to the
// button for deleting.
void TestTermList::doubleClick_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("satzNr");
    QTest::addColumn<QString>("erklaerung");
    QTest::addColumn<QString>("focus");

    QTest::newRow("Ändern, Zebra: record 1, focus in the term box") << 1 << "Zebra" << 1 << "gestreift"
                                                                    << "txtBegriff";
    QTest::newRow("Ändern, Apfel: record 2") << 1 << "Apfel" << 2 << "Frucht"
                                             << "txtBegriff";
    QTest::newRow("Löschen, Maus: record 3, focus on cmdEnde") << 2 << "Maus" << 3 << "Nagetier"
                                                               << "cmdEnde";
    QTest::newRow("Löschen, Zebra: record 1") << 2 << "Zebra" << 1 << "gestreift"
                                              << "cmdEnde";
}

void TestTermList::doubleClick()
{
    QFETCH(int, mode);
    QFETCH(QString, term);
    QFETCH(int, satzNr);
    QFETCH(QString, erklaerung);
    QFETCH(QString, focus);

    WindowFixture f;
    f.start(threeRecordsFile());
    f.clickOption(mode);
    QCOMPARE(int(f.w().modus), mode);
    // Switching the mode opens the list and locks the term box until an entry has been loaded.
    QVERIFY(f.w().lstBegriffe->isEnabled());
    QVERIFY(!f.w().txtBegriff->isEnabled());

    f.doubleClickEntry(term);

    frmTermika &w = f.w();
    // The number comes from the entry's item data, and a later change or deletion is applied to
    // this record.
    QCOMPARE(int(w.satz_nr), satzNr);
    // Both boxes carry their fields at full width, trailing spaces included.
    QCOMPARE(w.txtBegriff->text(), padded(term, 20));
    QCOMPARE(w.txtErklaerung->text(), padded(erklaerung, 50));
    // Both are shown from their first character, not scrolled to the padding.
    QCOMPARE(w.txtBegriff->cursorPosition(), 0);
    QCOMPARE(w.txtErklaerung->cursorPosition(), 0);
    QVERIFY(w.txtBegriff->isEnabled());
    QVERIFY(w.txtErklaerung->isEnabled());
    QCOMPARE(f.focusName(), focus);
    QCOMPARE(int(w.vorgang_offen), int(rt::True));
    QCOMPARE(f.endCaption(), pendingEnde.at(mode));
    QCOMPARE(f.cancelCaption(), pendingAbbrechen.at(mode));
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>());
    // Loading an entry neither reorders the list nor removes the entry from it.
    QCOMPARE(f.listTexts(), paddedTerms({"Apfel", "Maus", "Zebra"}));
}

// Something is pending only while both boxes hold text. Whether that is already so between the two
// writes depends on what the explanation box held before the double-click.
void TestTermList::captionsRunTwice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("emptied");
    QTest::addColumn<Moment>("between");

    // "between" is the window as the explanation is written (step 5), after
    // the term's write has run the captions once.
    const Moment nothingPending = {padded("Maus", 20), true, int(rt::False), idleEnde, idleAbbrechen};
    for (int mode : {1, 2}) {
        const char *name = mode == 1 ? "Ändern" : "Löschen";
        const Moment pending = {padded("Maus", 20), true, int(rt::True), pendingEnde.at(mode),
                                pendingAbbrechen.at(mode)};
        // Both boxes are empty at first, so after the term's write the explanation is still
        // missing.
        QTest::addRow("%s, first double-click after the switch: nothing pending in between", name)
            << mode << QString() << 0 << nothingPending;
        QTest::addRow("%s, explanation emptied, then another entry: nothing pending in between", name)
            << mode << "Apfel" << 2 << nothingPending;
        // The explanation of Apfel is still in its box, so writing the new term fills both and the
        // captions change one write earlier.
        QTest::addRow("%s, term emptied, then another entry: pending already in between", name)
            << mode << "Apfel" << 1 << pending;
        QTest::addRow("%s, second entry: pending throughout", name) << mode << "Apfel" << 0 << pending;
    }
}

void TestTermList::captionsRunTwice()
{
    QFETCH(int, mode);
    QFETCH(QString, before);
    QFETCH(int, emptied);
    QFETCH(Moment, between);

    WindowFixture f;
    f.start(threeRecordsFile());
    f.clickOption(mode);
    frmTermika &w = f.w();
    if (!before.isEmpty())
        f.doubleClickEntry(before);
    // 1 empties the term box and 2 the explanation box; with 0 both stay as they are.
    if (emptied == 1)
        f.erase(w.txtBegriff);
    else if (emptied == 2)
        f.erase(w.txtErklaerung);

    QList<Moment> seen;
    // Connected only after the preparation, so that loading and emptying the first entry leave no
    // trace in the list of moments.
    const auto connection =
        QObject::connect(w.txtErklaerung, &QLineEdit::textChanged, w.txtErklaerung, [&] { seen << momentOf(w); });
    f.doubleClickEntry(QStringLiteral("Maus"));
    QObject::disconnect(connection);

    const Moment after = {padded("Maus", 20), true, int(rt::True), pendingEnde.at(mode), pendingAbbrechen.at(mode)};
    // Comparing with a list of one also demands that the explanation is written in a single step,
    // without being cleared first.
    QCOMPARE(seen, QList<Moment>({between}));
    QCOMPARE(momentOf(w), after);
    QCOMPARE(int(w.satz_nr), 3);
}

// Edits that were not taken over are dropped without a question when another entry is loaded.
void TestTermList::secondEntryReplacesEdits()
{
    WindowFixture f;
    f.start(threeRecordsFile());
    f.clickOption(1);
    f.doubleClickEntry(QStringLiteral("Apfel"));
    f.type(f.w().txtBegriff, QStringLiteral("grün"));
    f.type(f.w().txtErklaerung, QStringLiteral("süß"));

    f.doubleClickEntry(QStringLiteral("Zebra"));

    QCOMPARE(int(f.w().satz_nr), 1);
    QCOMPARE(f.w().txtBegriff->text(), padded("Zebra", 20));
    QCOMPARE(f.w().txtErklaerung->text(), padded("gestreift", 50));
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>());
    // The edits lived only in the boxes; record 2, to which Apfel belongs, is unchanged in the
    // table.
    QCOMPARE(f.w().tabelle.daten(2).begriff.text(), padded("Apfel", 20));
}

// The column downs counts presses of the Down key from the first entry: 0 stays on Apfel, 1
// reaches Maus, 2 reaches Zebra.
void TestTermList::enterLoadsEntry_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("satzNr");
    QTest::addColumn<QString>("focus");

    QTest::newRow("Ändern, Return on the first entry") << 1 << int(Qt::Key_Return) << 0 << "Apfel" << 2 << "txtBegriff";
    QTest::newRow("Ändern, keypad Enter on the third entry")
        << 1 << int(Qt::Key_Enter) << 2 << "Zebra" << 1 << "txtBegriff";
    QTest::newRow("Löschen, Return on the second entry") << 2 << int(Qt::Key_Return) << 1 << "Maus" << 3 << "cmdEnde";
    QTest::newRow("Löschen, keypad Enter on the first entry")
        << 2 << int(Qt::Key_Enter) << 0 << "Apfel" << 2 << "cmdEnde";
}

// The keyboard reaches the list with Tab and loads the entry picked with the
// arrow keys by Return or keypad Enter, as a double-click loads it; neither
// button is pressed.
void TestTermList::enterLoadsEntry()
{
    QFETCH(int, mode);
    QFETCH(int, key);
    QFETCH(int, downs);
    QFETCH(QString, term);
    QFETCH(int, satzNr);
    QFETCH(QString, focus);

    WindowFixture f;
    f.start(threeRecordsFile());
    frmTermika &w = f.w();
    f.clickOption(mode);
    // Sent to whichever widget has the focus after the mode switch; a single Tab from there must
    // reach the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(f.focusName(), QStringLiteral("lstBegriffe"));
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(w.lstBegriffe, Qt::Key_Down);
    // Records button clicks, since an Enter key that the list did not keep to itself could press a
    // button.
    QStringList clicks;
    QObject::connect(w.cmdEnde, &QPushButton::clicked, [&] { clicks << QStringLiteral("cmdEnde"); });
    QObject::connect(w.cmdAbbrechen, &QPushButton::clicked, [&] { clicks << QStringLiteral("cmdAbbrechen"); });

    // A real keypad sends its Enter key with this modifier, so the test does the same.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(w.lstBegriffe, Qt::Key(key), modifiers);

    QCOMPARE(int(w.satz_nr), satzNr);
    QCOMPARE(w.txtBegriff->text(), padded(term, 20));
    // Record numbers start at 1 and the list of records at 0, so record 3 is found at index 2.
    QCOMPARE(w.txtErklaerung->text(), padded(threeRecords().at(satzNr - 1).second, 50));
    QCOMPARE(f.focusName(), focus);
    QCOMPARE(int(w.vorgang_offen), int(rt::True));
    QCOMPARE(f.endCaption(), pendingEnde.at(mode));
    QCOMPARE(clicks, QStringList());
    QCOMPARE(f.dialogs.shown, QList<ScriptedDialogs::Shown>());
}

void TestTermList::disabledInErfassen()
{
    WindowFixture f;
    f.start(threeRecordsFile());
    // Enabled for a moment to select an entry. With a selection in place, only the disabled state
    // can keep the double-click from loading it.
    f.w().lstBegriffe->setEnabled(true);
    f.w().lstBegriffe->setListIndex(0);
    f.w().lstBegriffe->setEnabled(false);

    f.doubleClickEntry(QStringLiteral("Apfel"));

    // The number is still 0, below the first record number, so no entry was loaded.
    QCOMPARE(int(f.w().satz_nr), 0);
    QVERIFY(f.w().txtBegriff->text().isEmpty());
    QCOMPARE(f.endCaption(), idleEnde);
}

QTEST_MAIN(TestTermList)
#include "test_term_list.moc"
