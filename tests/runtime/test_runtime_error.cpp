// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime_error.h"

#include <QTest>

#include <cerrno>

class TestRuntimeError : public QObject
{
    Q_OBJECT

private slots:
    void raiseCarriesNumber();
    void mapping_data();
    void mapping();
    void everyNumberHasGermanText_data();
    void everyNumberHasGermanText();
};

void TestRuntimeError::raiseCarriesNumber()
{
    try {
        rt::raiseError(62);
        QFAIL("no error raised");
    } catch (const rt::RuntimeError &e) {
        QCOMPARE(e.number(), 62);
    }
}

void TestRuntimeError::mapping_data()
{
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("number");

    QTest::newRow("no such file") << ENOENT << 53;
    QTest::newRow("permission denied") << EACCES << 70;
    QTest::newRow("read-only file system") << EROFS << 70;
    QTest::newRow("no space left") << ENOSPC << 61;
    QTest::newRow("quota exceeded") << EDQUOT << 61;
    QTest::newRow("file too large") << EFBIG << 61;
    QTest::newRow("no medium") << ENOMEDIUM << 71;
    QTest::newRow("no such device") << ENXIO << 71;
    QTest::newRow("is a directory") << EISDIR << 75;
    QTest::newRow("not a directory") << ENOTDIR << 76;
    QTest::newRow("input/output error") << EIO << 57;
}

void TestRuntimeError::mapping()
{
    QFETCH(int, errnoValue);
    QFETCH(int, number);
    QCOMPARE(rt::errorFromErrno(errnoValue), number);
}

void TestRuntimeError::everyNumberHasGermanText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    QTest::newRow("overflow") << 6 << "Eine Zahl ist über den Bereich hinausgewachsen, den das Programm für sie hat.";
    QTest::newRow("index out of range")
        << 9 << "Das Programm hat einen Eintrag außerhalb seiner Tabelle (1 bis 50) angesprochen.";
    QTest::newRow("file not found") << 53 << "Die Datei ist nicht vorhanden.";
    QTest::newRow("disk full") << 61 << "Der Datenträger ist voll.";
    QTest::newRow("input past end") << 62 << "Die Datei endet, bevor alles gelesen ist, was in ihr stehen müsste.";
    QTest::newRow("disk not ready") << 71 << "Der Datenträger ist nicht bereit.";
}

void TestRuntimeError::everyNumberHasGermanText()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(rt::errorDescription(number), text);
}

QTEST_APPLESS_MAIN(TestRuntimeError)
#include "test_runtime_error.moc"
