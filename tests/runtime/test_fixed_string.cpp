// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fixed_string.h"

#include <QTest>

namespace {

// Stores into a field that held a full width of other text first, so a
// store that leaves old characters behind shows.
template<int Width>
QString storeOverOld(const QString &text)
{
    rt::FixedString<Width> field;
    field = QString(Width, QLatin1Char('x'));
    field = text;
    return field.text();
}

// The width arrives from a data row at run time, but the field takes it as a template argument, so
// this picks the instantiation. A value other than 20 lands in the 50-wide field, and the size
// check in fixedWidth then fails; a further width needs its own branch here.
QString store(int width, const QString &text)
{
    return width == 20 ? storeOverOld<20>(text) : storeOverOld<50>(text);
}

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

// Qt Test runs a slot once per row of the table that its _data slot fills, so a new case is a new
// row. The tables expect a field to be exactly its width in UTF-16 units, cut on the right or
// padded with spaces.
class TestFixedString : public QObject
{
    Q_OBJECT

private slots:
    void fixedWidth_data();
    void fixedWidth();
    void emptyFieldIsFullWidthOfSpaces();
    void ucase_data();
    void ucase();
    void rtrim_data();
    void rtrim();
};

void TestFixedString::fixedWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    const QString twenty = QStringLiteral("Donaudampfschifffahr");
    const QString fifty = QStringLiteral("Ein Satz, der genau fünfzig Zeichen lang ist: ja!!");
    // The rows below rely on these lengths; a miscounted literal would turn a cut case into a
    // padding case. A failed compare leaves the function before a row is added.
    QCOMPARE(twenty.size(), 20);
    QCOMPARE(fifty.size(), 50);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8F\xA0"); // two UTF-16 units

    QTest::newRow("term longer than 20 is cut") << 20 << twenty + QStringLiteral("tsgesellschaft") << twenty;
    QTest::newRow("term shorter is padded") << 20 << QStringLiteral("Haus") << QStringLiteral("Haus") + spaces(16);
    QTest::newRow("term of one character") << 20 << QStringLiteral("H") << QStringLiteral("H") + spaces(19);
    QTest::newRow("term of exactly 20 unchanged") << 20 << twenty << twenty;
    QTest::newRow("empty term is all spaces") << 20 << QString() << spaces(20);
    QTest::newRow("leading spaces kept") << 20 << QStringLiteral("  Haus") << QStringLiteral("  Haus") + spaces(14);
    QTest::newRow("letter case kept") << 20 << QStringLiteral("hAuS äÖ") << QStringLiteral("hAuS äÖ") + spaces(13);
    // 4 + 30 = 34 characters lose the last 14, all spaces, so the result equals that of plain
    // "Haus".
    QTest::newRow("trailing spaces beyond width cut")
        << 20 << QStringLiteral("Haus") + spaces(30) << QStringLiteral("Haus") + spaces(16);
    QTest::newRow("tab is a character, not padding")
        << 20 << QStringLiteral("a\tb") << QStringLiteral("a\tb") + spaces(17);
    // 19 + 2 = 21 units, so the cut falls inside the pair and leaves its high surrogate alone as
    // the last unit. Keeping pairs whole would instead give 19 units and one space of padding.
    QTest::newRow("surrogate pair cut at 20 units")
        << 20 << QString(19, QLatin1Char('a')) + emoji << QString(19, QLatin1Char('a')) + emoji.at(0);
    QTest::newRow("surrogate pair fitting whole")
        << 20 << QString(18, QLatin1Char('a')) + emoji << QString(18, QLatin1Char('a')) + emoji;
    QTest::newRow("explanation longer than 50 is cut") << 50 << fifty + QStringLiteral(" und mehr") << fifty;
    QTest::newRow("explanation shorter is padded")
        << 50 << QStringLiteral("Gebäude") << QStringLiteral("Gebäude") + spaces(43);
    QTest::newRow("explanation of exactly 50 unchanged") << 50 << fifty << fifty;
}

void TestFixedString::fixedWidth()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    const QString got = store(width, text);
    QCOMPARE(got.size(), width);
    QCOMPARE(got, stored);
}

void TestFixedString::emptyFieldIsFullWidthOfSpaces()
{
    QCOMPARE(rt::FixedString<20>().text(), spaces(20));
    QCOMPARE(rt::FixedString<50>().text(), spaces(50));
}

void TestFixedString::ucase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");

    QTest::newRow("ascii letters") << QStringLiteral("haus Baum") << QStringLiteral("HAUS BAUM");
    QTest::newRow("umlauts") << QStringLiteral("äöü ÄÖÜ") << QStringLiteral("ÄÖÜ ÄÖÜ");
    // Full Unicode upper casing turns ß into SS and would grow six characters to seven. The
    // expected result stays at six, so text from a fixed field still fits after the change.
    QTest::newRow("sharp s keeps the length") << QStringLiteral("straße") << QStringLiteral("STRAßE");
    QTest::newRow("accented letters") << QStringLiteral("café") << QStringLiteral("CAFÉ");
    QTest::newRow("digits and spaces untouched") << QStringLiteral(" 12 ab ") << QStringLiteral(" 12 AB ");
    QTest::newRow("empty") << QString() << QString();
}

void TestFixedString::ucase()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(rt::ucase(text), upper);
}

void TestFixedString::rtrim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("trailing spaces removed") << QStringLiteral("Haus    ") << QStringLiteral("Haus");
    QTest::newRow("leading spaces kept") << QStringLiteral("  Haus  ") << QStringLiteral("  Haus");
    QTest::newRow("inner spaces kept") << QStringLiteral("Rotes Haus ") << QStringLiteral("Rotes Haus");
    // The space is the character to remove, not white space in general: QString::trimmed would
    // take the tab too, and the leading spaces of the rows above.
    QTest::newRow("trailing tab is not a space") << QStringLiteral("Haus\t") << QStringLiteral("Haus\t");
    // An empty and a null QString compare equal, so either result passes.
    QTest::newRow("only spaces") << QStringLiteral("     ") << QString();
    QTest::newRow("nothing to trim") << QStringLiteral("Haus") << QStringLiteral("Haus");
    QTest::newRow("empty") << QString() << QString();
}

void TestFixedString::rtrim()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(rt::rtrim(text), trimmed);
}

QTEST_APPLESS_MAIN(TestFixedString)
#include "test_fixed_string.moc"
