// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "integer.h"

#include <QTest>

#include <functional>

// Checks a 16-bit integer that reports overflow by throwing. A row names two operands, an operator
// and either a result or an error number; error 0 means that the operation must succeed.
class TestInteger : public QObject
{
    Q_OBJECT

private slots:
    void arithmetic_data();
    void arithmetic();
    void failedUpdateKeepsValue();
};

namespace {
using Op = std::function<rt::Integer(rt::Integer &, int)>;

// Turns the operator name of a row into a call. The left operand is a reference because += and -=
// change it in place. An unknown name gives an empty function, which the QVERIFY in arithmetic
// rejects before it is called.
Op opFor(const QString &name)
{
    if (name == QLatin1String("+"))
        return [](rt::Integer &a, int b) { return a + b; };
    if (name == QLatin1String("-"))
        return [](rt::Integer &a, int b) { return a - b; };
    if (name == QLatin1String("+="))
        return [](rt::Integer &a, int b) { return a += b; };
    if (name == QLatin1String("-="))
        return [](rt::Integer &a, int b) { return a -= b; };
    // The cast happens before the checked sum, so b must already lie within -32768 to 32767; a
    // larger value would wrap unnoticed and test a different sum.
    if (name == QLatin1String("+Integer"))
        return [](rt::Integer &a, int b) { return a + rt::Integer(std::int16_t(b)); };
    if (name == QLatin1String("-Integer"))
        return [](rt::Integer &a, int b) { return a - rt::Integer(std::int16_t(b)); };
    if (name == QLatin1String("fromLong"))
        return [](rt::Integer &, int b) { return rt::Integer::fromLong(b); };
    return {};
}
} // namespace

void TestInteger::arithmetic_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("error");

    QTest::newRow("count up to 51") << 50 << "+" << 1 << 51 << 0;
    QTest::newRow("largest value reached") << 32766 << "+" << 1 << 32767 << 0;
    QTest::newRow("largest value plus one overflows") << 32767 << "+" << 1 << 0 << 6;
    QTest::newRow("+= past the largest overflows") << 32767 << "+=" << 1 << 0 << 6;
    // Both operands fit, but 20000 + 20000 = 40000 passes 32767. The 0 in the result column is a
    // filler, since the throw skips that compare.
    QTest::newRow("sum of two Integers overflows") << 20000 << "+Integer" << 20000 << 0 << 6;
    QTest::newRow("smallest value reached") << -32767 << "-" << 1 << -32768 << 0;
    QTest::newRow("smallest value minus one overflows") << -32768 << "-" << 1 << 0 << 6;
    QTest::newRow("-= past the smallest overflows") << -32768 << "-=" << 1 << 0 << 6;
    QTest::newRow("difference of two Integers overflows") << -20000 << "-Integer" << 20000 << 0 << 6;
    QTest::newRow("count down below zero") << 0 << "-=" << 1 << -1 << 0;
    QTest::newRow("narrowing 32767 fits") << 0 << "fromLong" << 32767 << 32767 << 0;
    QTest::newRow("narrowing 32768 overflows") << 0 << "fromLong" << 32768 << 0 << 6;
    QTest::newRow("narrowing -32769 overflows") << 0 << "fromLong" << -32769 << 0 << 6;
}

void TestInteger::arithmetic()
{
    QFETCH(int, a);
    QFETCH(QString, op);
    QFETCH(int, b);
    QFETCH(int, result);
    QFETCH(int, error);

    const Op apply = opFor(op);
    QVERIFY(apply);
    rt::Integer x(static_cast<std::int16_t>(a));
    try {
        const rt::Integer got = apply(x, b);
        // Reached when nothing was thrown, so a row that expects error 6 fails here rather than
        // passing silently.
        QCOMPARE(error, 0);
        QCOMPARE(int(got), result);
    } catch (const rt::RuntimeError &e) {
        QCOMPARE(e.number(), error);
    }
}

void TestInteger::failedUpdateKeepsValue()
{
    rt::Integer x(32767);
    // The sum 32768 must be refused before it is stored, otherwise x could hold a wrapped value
    // after the throw.
    QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, x += 1);
    QCOMPARE(int(x), 32767);
}

QTEST_APPLESS_MAIN(TestInteger)
#include "test_integer.moc"
