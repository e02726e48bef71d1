// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "error_number.h"
#include "glossary.h"
#include "record_table.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

// For every k up to 50 the text has at most 10 characters, so it fits the 20 of a term uncut and
// different records keep different terms.
QString term(int k)
{
    return QStringLiteral("Begriff %1").arg(k);
}

QString explanation(int k)
{
    return QStringLiteral("Erklärung %1").arg(k);
}

// Record k gets the texts of number k, so a test can tell from its content where a record stood
// before. A count above 50 would run into the table's refusal outside errorOf; callers stay at or
// below 50.
std::unique_ptr<RecordTable> tableWithNumbered(int count)
{
    auto table = std::make_unique<RecordTable>();
    for (int k = 1; k <= count; ++k)
        table->satz_anhaengen(term(k), explanation(k));
    return table;
}

} // namespace

// Qt Test runs a slot once per row of the _data slot of the same name. The class has no fields and
// each test builds its own table, so no order among the slots matters.
class TestRecordTable : public QObject
{
    Q_OBJECT

private slots:
    void recordNumberRange_data();
    void recordNumberRange();
    void append_data();
    void append();
    void appendOverwritesFreedSlotInFull();
    void replace_data();
    void replace();
    void remove_data();
    void remove();
    void duplicateRule_data();
    void duplicateRule();
};

void TestRecordTable::recordNumberRange_data()
{
    QTest::addColumn<int>("n");
    // 0 marks a call that must go through.
    QTest::addColumn<int>("error");

    QTest::newRow("0 is below the table") << 0 << 9;
    QTest::newRow("1 is the first record") << 1 << 0;
    QTest::newRow("50 is the last record") << 50 << 0;
    QTest::newRow("51 is above the table") << 51 << 9;
    QTest::newRow("negative number") << -1 << 9;
    QTest::newRow("largest Integer") << 32767 << 9;
}

void TestRecordTable::recordNumberRange()
{
    QFETCH(int, n);
    QFETCH(int, error);
    RecordTable table;
    // Through this reference only a const daten can be called, so reading is checked apart from
    // writing.
    const RecordTable &constant = table;
    // The cast keeps a row's number only within -32768 to 32767; beyond that another number would
    // be tested.
    const rt::Integer number(static_cast<std::int16_t>(n));
    // Nothing was appended, yet 1 and 50 must be accepted: the limit is the 50 slots, not anzahl.
    QCOMPARE(errorOf([&] { table.daten(number).begriff = QStringLiteral("x"); }), error);
    QCOMPARE(errorOf([&] { (void)constant.daten(number).begriff.text(); }), error);
    QCOMPARE(errorOf([&] { table.satz_ersetzen(number, QStringLiteral("a"), QStringLiteral("b")); }), error);
}

void TestRecordTable::append_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("error");

    QTest::newRow("into the empty table") << 0 << 0;
    QTest::newRow("behind three records") << 3 << 0;
    QTest::newRow("at 49 gives record 50") << 49 << 0;
    QTest::newRow("at 50 the table refuses") << 50 << 9;
}

void TestRecordTable::append()
{
    QFETCH(int, before);
    QFETCH(int, error);
    auto table = tableWithNumbered(before);
    // 32 characters, of which the record keeps the first 20: "Ein sehr langer Begr".
    const QString longTerm = QStringLiteral("Ein sehr langer Begriff, zu lang");
    QCOMPARE(errorOf([&] { table->satz_anhaengen(longTerm, QStringLiteral("Gebäude")); }), error);
    // Holds for the refused append as well: at 50 records the count still ends at 51.
    QCOMPARE(int(table->anzahl), before + 1);
    // With anzahl at 51, daten(anzahl) below would itself fail with error 9, outside errorOf.
    if (error)
        return;
    const Datensatz &neu = table->daten(table->anzahl);
    QCOMPARE(neu.begriff.text(), longTerm.left(20));
    // The width counts characters, not UTF-8 bytes: 7 for "Gebäude", then 43 blanks.
    QCOMPARE(neu.erklaerung.text(), padded(QStringLiteral("Gebäude"), 50));
    for (int k = 1; k <= before; ++k)
        QCOMPARE(table->daten(rt::Integer(std::int16_t(k))).begriff.text(), padded(term(k), 20));
}

void TestRecordTable::appendOverwritesFreedSlotInFull()
{
    auto table = tableWithNumbered(3);
    // Slot 3 keeps "Begriff 3" after this, so an append that wrote only the new characters would
    // leave "Hegriff 3" behind.
    table->satz_loeschen(3);
    table->satz_anhaengen(QStringLiteral("H"), QString());
    QCOMPARE(int(table->anzahl), 3);
    QCOMPARE(table->daten(3).begriff.text(), padded(QStringLiteral("H"), 20));
    QCOMPARE(table->daten(3).erklaerung.text(), QString(50, QLatin1Char(' ')));
}

void TestRecordTable::replace_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("newTerm");

    QTest::newRow("first of three") << 3 << 1 << "Haus";
    QTest::newRow("last of three") << 3 << 3 << "Haus";
    // Replacing does not look for duplicates: records 2 and 3 then both hold "Begriff 3".
    QTest::newRow("into a term another record has") << 3 << 2 << "Begriff 3";
    QTest::newRow("record 50 of 50") << 50 << 50 << "Haus";
}

void TestRecordTable::replace()
{
    QFETCH(int, count);
    QFETCH(int, n);
    QFETCH(QString, newTerm);
    auto table = tableWithNumbered(count);
    table->satz_ersetzen(rt::Integer(std::int16_t(n)), newTerm, QStringLiteral("neu"));
    QCOMPARE(int(table->anzahl), count);
    // Going through all records also catches a replacement that spills into a neighbour.
    for (int k = 1; k <= count; ++k) {
        const Datensatz &d = table->daten(rt::Integer(std::int16_t(k)));
        QCOMPARE(d.begriff.text(), padded(k == n ? newTerm : term(k), 20));
        QCOMPARE(d.erklaerung.text(), padded(k == n ? QStringLiteral("neu") : explanation(k), 50));
    }
}

void TestRecordTable::remove_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("n");

    QTest::newRow("last of three moves nothing") << 3 << 3;
    QTest::newRow("middle of three") << 3 << 2;
    QTest::newRow("first of 50") << 50 << 1;
    QTest::newRow("last of 50") << 50 << 50;
    // The loop over remaining records has no pass here; the count and the freed slot are still
    // checked.
    QTest::newRow("only record") << 1 << 1;
}

void TestRecordTable::remove()
{
    QFETCH(int, count);
    QFETCH(int, n);
    auto table = tableWithNumbered(count);
    table->satz_loeschen(rt::Integer(std::int16_t(n)));
    QCOMPARE(int(table->anzahl), count - 1);
    for (int k = 1; k < count; ++k) {
        // Records behind the removed one move up by one and keep their order: with 3 records and n
        // = 2, place 1 holds record 1 and place 2 holds record 3.
        const int was = k < n ? k : k + 1;
        const Datensatz &d = table->daten(rt::Integer(std::int16_t(k)));
        QCOMPARE(d.begriff.text(), padded(term(was), 20));
        QCOMPARE(d.erklaerung.text(), padded(explanation(was), 50));
    }
    // The slot that fell free still holds the record that stood last.
    const Datensatz &freed = table->daten(rt::Integer(std::int16_t(count)));
    // After removing 2 of 3, places 2 and 3 both hold "Begriff 3"; place 3 stays readable although
    // anzahl is 2.
    QCOMPARE(freed.begriff.text(), padded(term(count), 20));
    QCOMPARE(freed.erklaerung.text(), padded(explanation(count), 50));
}

void TestRecordTable::duplicateRule_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("same");

    const QString twenty = QStringLiteral("Kraftfahrzeugsteuer!");
    // The rows around the 20-character limit rest on this length.
    QCOMPARE(twenty.size(), 20);
    QTest::newRow("identical") << "Haus"
                               << "Haus" << true;
    QTest::newRow("letter case differs") << "haus"
                                         << "HAUS" << true;
    QTest::newRow("typed with trailing spaces") << "haus"
                                                << "HAUS   " << true;
    QTest::newRow("umlaut a against A") << "gebäude"
                                        << "GEBÄUDE" << true;
    QTest::newRow("umlauts o and u") << "Öl und Übel"
                                     << "öl UND übel" << true;
    QTest::newRow("umlaut is not its plain letter") << "Gebaude"
                                                    << "Gebäude" << false;
    QTest::newRow("typed with a leading space") << "Haus"
                                                << " Haus" << false;
    QTest::newRow("stored with a leading space") << " Haus"
                                                 << "Haus" << false;
    QTest::newRow("leading spaces on both sides") << "  Haus"
                                                  << "  HAUS" << true;
    QTest::newRow("typed is a prefix") << "Hausboot"
                                       << "Haus" << false;
    QTest::newRow("different term") << "Haus"
                                    << "Baum" << false;
    // The typed text is not cut to 20 before comparing, or its first 20 characters would match the
    // stored term.
    QTest::newRow("typed over 20 characters") << twenty << twenty + QStringLiteral("s") << false;
    // 34 characters typed, but the 30 trailing blanks do not count, so length alone does not rule
    // out a match.
    QTest::newRow("over 20 only by trailing spaces") << "Haus"
                                                     << "haus" + QString(30, QLatin1Char(' ')) << true;
    QTest::newRow("exactly 20 characters") << twenty << twenty.toLower() << true;
    QTest::newRow("empty typed against a term") << "Haus"
                                                << "" << false;
    // Only blanks are dropped at the end; a tab remains part of the term.
    QTest::newRow("trailing tab is not trimmed") << "Haus"
                                                 << "Haus\t" << false;
}

void TestRecordTable::duplicateRule()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, same);
    RecordTable table;
    // Appending first gives the comparison the stored form, padded to 20, against the text as
    // typed.
    table.satz_anhaengen(stored, QStringLiteral("Erklärung"));
    const QString before = table.daten(1).begriff.text();
    QCOMPARE(sameTerm(table.daten(1).begriff.text(), typed), same);
    // Comparing must leave the record as it was, letter case and padding included.
    QCOMPARE(table.daten(1).begriff.text(), before);
}

// This main creates no application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_APPLESS_MAIN(TestRecordTable)
#include "test_record_table.moc"
