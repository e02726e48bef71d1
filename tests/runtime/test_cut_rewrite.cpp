// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the start takes for a rewrite in place cut short: every state that a
// disk which keeps a write's sectors in any order, and its size before or
// after its bytes, can leave; nothing that holds a byte of neither.

#include "cut_rewrite.h"

#include <QByteArray>
#include <QTest>

// Feeds hand-built file contents to the recogniser and compares its yes or no with the expected
// one. Each row gives the contents before the rewrite, those being written, and those found
// afterwards, spliced from the first two and runs of zeros. The accepted rows mix both contents
// byte by byte or hold zeros past the end of the shorter one; the refused rows each break one of
// these limits.
class TestCutRewrite : public QObject
{
    Q_OBJECT

private slots:
    void recognised_data();
    void recognised();
};

void TestCutRewrite::recognised_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<bool>("cut");

    // The three lengths decide the cases: old has 29 bytes, longer 41 and shorter 12.
    const QByteArray old = "Apfel Kernobst\r\nZebra Pferd\r\n";
    const QByteArray longer = "Apfel Baumfrucht\r\nZebra Pferd\r\nHaus Bau\r\n";
    const QByteArray shorter = "Apfel Baum\r\n";
    QTest::newRow("nothing written yet") << old << longer << old << true;
    QTest::newRow("the new contents whole") << old << longer << longer << true;
    // Gives "Apfel Baunobst" in the first line: 9 new bytes, then the old ones from the same
    // offset, 29 in all.
    QTest::newRow("new up to a byte, old after it") << old << longer << longer.left(9) + old.mid(9) << true;
    QTest::newRow("old up to a byte, new after it: sectors out of order")
        << old << longer << old.left(12) + longer.mid(12) << true;
    // 34 bytes, a size between the old 29 and the new 41.
    QTest::newRow("old, then the new size's zeros") << old << longer << old + QByteArray(5, '\0') << true;
    QTest::newRow("new bytes, zeros where the new size came first")
        << old << longer << longer.left(old.size() + 2) + QByteArray(longer.size() - old.size() - 2, '\0') << true;
    QTest::newRow("shrinking: new bytes written, not yet truncated")
        << old << shorter << shorter + old.mid(shorter.size()) << true;
    QTest::newRow("shrinking: truncated before the bytes") << old << shorter << old.left(shorter.size()) << true;
    // Old and new change places three times: bytes 0 to 19 old, 20 to 24 new, 25 to 28 old, 29 to
    // 40 new.
    QTest::newRow("a put-back cut short over a torn file")
        << old << longer << old.left(20) + longer.mid(20, 5) + old.mid(25) + longer.mid(old.size()) << true;
    QTest::newRow("cut short below both") << old << longer << old.left(3) << true;
    QTest::newRow("empty old contents, half the new ones") << QByteArray() << longer << longer.left(7) << true;
    // Byte 3 is an "e" in both contents, so an "x" there can come from neither.
    QTest::newRow("a byte of neither") << old << longer << QByteArray(old).replace(3, 1, "x") << false;
    QTest::newRow("shrunk, then a put-back's size kept before its bytes")
        << old << shorter << shorter + QByteArray(old.size() - shorter.size(), '\0') << true;
    // Byte 5 is a space in both and lies before either end, where no change of size could have
    // left a zero.
    QTest::newRow("a zero inside both") << old << shorter << old.left(5) + '\0' + old.mid(6) << false;
    QTest::newRow("longer than both") << old << longer << longer + "x" << false;
    QTest::newRow("zeros past the end of both") << old << shorter << old + QByteArray(2, '\0') << false;
}

void TestCutRewrite::recognised()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, now);
    QFETCH(bool, cut);
    // The found contents go first here, unlike in the table's columns.
    QCOMPARE(rt::leftByCutRewrite(now, old, written), cut);
}

QTEST_APPLESS_MAIN(TestCutRewrite)
#include "test_cut_rewrite.moc"
