// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "codepage.h"

#include <QtTest>

class TestCodepage : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void everyByteRoundTrips();
};

void TestCodepage::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    const QString emoji = QString::fromUtf8("\xF0\x9F\x8F\xA0");
    QTest::newRow("plain ascii") << QStringLiteral("Haus, 1") << QByteArray("Haus, 1");
    QTest::newRow("a umlaut is E4") << QStringLiteral("ä") << QByteArray("\xE4");
    QTest::newRow("all umlauts and sharp s") << QStringLiteral("ÄÖÜäöüß") << QByteArray("\xC4\xD6\xDC\xE4\xF6\xFC\xDF");
    QTest::newRow("euro sign is 80") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("unencodable omega is one ?") << QStringLiteral("Ω€ä") << QByteArray("\x3F\x80\xE4");
    QTest::newRow("several unencodable between good ones") << QStringLiteral("aΩbЖc") << QByteArray("a?b?c");
    QTest::newRow("letter with macron is not folded to A") << QStringLiteral("Ā") << QByteArray("?");
    QTest::newRow("fullwidth letter is not folded") << QStringLiteral("ａ") << QByteArray("?");
    QTest::newRow("emoji is two ?") << QStringLiteral("Haus") + emoji << QByteArray("Haus??");
    QTest::newRow("emoji in the middle") << QStringLiteral("a") + emoji + QStringLiteral("b") << QByteArray("a??b");
    QTest::newRow("lone high surrogate at the end") << QStringLiteral("ab") + emoji.at(0) << QByteArray("ab?");
    QTest::newRow("lone high surrogate before spaces")
        << QStringLiteral("ab") + emoji.at(0) + QStringLiteral("  ") << QByteArray("ab?  ");
    QTest::newRow("lone low surrogate") << QString(emoji.at(1)) + QStringLiteral("ab") << QByteArray("?ab");
    QTest::newRow("undefined position 81 back to its byte") << QString(QChar(0x81)) << QByteArray("\x81");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCodepage::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QByteArray got = rt::encodeCp1252(text);
    QCOMPARE(got.toHex(' '), bytes.toHex(' '));
    QCOMPARE(got.size(), text.size());
}

void TestCodepage::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("E4 is a umlaut") << QByteArray("Geb\xE4ude") << QStringLiteral("Gebäude");
    QTest::newRow("80 is the euro sign") << QByteArray("\x80") << QStringLiteral("€");
    QTest::newRow("9F is Y diaeresis") << QByteArray("\x9F") << QStringLiteral("Ÿ");
    for (const char undefined : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
        const int code = static_cast<unsigned char>(undefined);
        QTest::addRow("undefined byte %02X", code) << QByteArray(1, undefined) << QString(QChar(code));
    }
}

void TestCodepage::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(rt::decodeCp1252(bytes), text);
}

void TestCodepage::everyByteRoundTrips()
{
    for (int b = 0x20; b <= 0xFF; ++b) {
        const QByteArray one(1, char(b));
        const QString decoded = rt::decodeCp1252(one);
        QVERIFY2(decoded.size() == 1,
                 qPrintable(QStringLiteral("byte %1 decodes to %2 units").arg(b, 2, 16).arg(decoded.size())));
        QVERIFY2(rt::encodeCp1252(decoded) == one,
                 qPrintable(QStringLiteral("byte %1 does not come back").arg(b, 2, 16)));
    }
}

QTEST_APPLESS_MAIN(TestCodepage)
#include "test_codepage.moc"
