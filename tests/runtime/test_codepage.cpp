// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

// Checks the program's own CP1252 encoder and decoder, first against hand-written rows, then
// exhaustively against Qt's converter. The data functions fill tables that encode() and decode()
// run row by row. The exhaustive tests share two inputs: all 256 byte values in order, and the 256
// characters Qt decodes them to. Together they cover each byte in both directions and each
// non-surrogate UTF-16 unit; surrogates appear only in the encode rows. No state passes from one
// test to the next.
class TestCodepage : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void everyByteRoundTrips();
    void everyByteDecodesAsTheToolkitDoes();
    void everyCharacterEncodesAsTheToolkitDoes();
    void everyOtherUnitIsUnencodableForTheToolkitToo();

private:
    static QString heldCharacters();
};

void TestCodepage::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // U+1F3E0 lies outside the 16-bit range, so the string holds two units, D83C and DFE0; at(0)
    // and at(1) below pick out the lone high and the lone low surrogate.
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
    // The spaces must survive: an encoder that took the next unit for the missing half of the pair
    // would swallow one of them.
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
    // One byte per UTF-16 unit, even for what cannot be encoded: "Haus" and the emoji are 4 + 2
    // units and give 6 bytes.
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
        // Where char is signed, '\x81' is -127; the cast yields 0x81 for both the row name and the
        // expected U+0081.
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
        // The size is checked first, so that a byte lost or split in decoding is reported as such
        // and not as a failed way back.
        QVERIFY2(decoded.size() == 1,
                 qPrintable(QStringLiteral("byte %1 decodes to %2 units").arg(b, 2, 16).arg(decoded.size())));
        QVERIFY2(rt::encodeCp1252(decoded) == one,
                 qPrintable(QStringLiteral("byte %1 does not come back").arg(b, 2, 16)));
    }
}

// The program reads and writes the code page through a table of its own;
// the toolkit's converter is the reference it must agree with.
namespace {
const char *const ToolkitName = "CP1252";

QByteArray allBytes()
{
    // The bytes start out uninitialized and the loop sets all of them; position b holds byte b,
    // which lets the tests use one index for both byte and character.
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    return bytes;
}
} // namespace

QString TestCodepage::heldCharacters()
{
    QStringDecoder decoder(ToolkitName);
    return decoder.decode(allBytes());
}

void TestCodepage::everyByteDecodesAsTheToolkitDoes()
{
    QStringDecoder decoder(ToolkitName);
    QVERIFY(decoder.isValid());
    // decode() returns a lazy result; storing it as a QString runs the conversion, so hasError()
    // below speaks of these bytes.
    const QString expected = decoder.decode(allBytes());
    QVERIFY(!decoder.hasError());
    QCOMPARE(expected.size(), 256);
    const QString got = rt::decodeCp1252(allBytes());
    for (int b = 0; b < 256; ++b) {
        QVERIFY2(got.at(b) == expected.at(b), qPrintable(QStringLiteral("byte %1: U+%2, the toolkit U+%3")
                                                             .arg(b, 2, 16, QLatin1Char('0'))
                                                             .arg(got.at(b).unicode(), 4, 16, QLatin1Char('0'))
                                                             .arg(expected.at(b).unicode(), 4, 16, QLatin1Char('0'))));
        // Each byte is also decoded alone, which shows that its result does not depend on its
        // neighbours in the long array.
        QCOMPARE(rt::decodeCp1252(QByteArray(1, char(b))), QString(expected.at(b)));
    }
}

void TestCodepage::everyCharacterEncodesAsTheToolkitDoes()
{
    const QString held = heldCharacters();
    QStringEncoder encoder(ToolkitName);
    QVERIFY(encoder.isValid());
    const QByteArray expected = encoder.encode(held);
    QVERIFY(!encoder.hasError());
    // The reference has to round-trip by itself before it can judge the program's table, including
    // the five undefined positions.
    QCOMPARE(expected, allBytes());
    QCOMPARE(rt::encodeCp1252(held).toHex(' '), expected.toHex(' '));
}

void TestCodepage::everyOtherUnitIsUnencodableForTheToolkitToo()
{
    // Every UTF-16 unit but the held characters and the surrogates, one at a
    // time: the toolkit flags most as errors with its SUB byte, and drops
    // the default-ignorable ones without a word; either way the unit has no
    // byte of its own.
    const QString held = heldCharacters();
    int others = 0;
    for (int u = 0; u <= 0xFFFF; ++u) {
        const auto c = QChar(char16_t(u));
        if (c.isSurrogate() || held.contains(c))
            continue;
        ++others;
        // A fresh encoder for each unit, since the error state of one would otherwise carry over
        // to the next.
        QStringEncoder encoder(ToolkitName);
        const QByteArray toolkit = encoder.encode(QStringView(&c, 1));
        // A unit counts as encodable only if the toolkit gives exactly one byte without an error;
        // a dropped unit gives none and passes here through its size.
        QVERIFY2(encoder.hasError() || toolkit.size() != 1,
                 qPrintable(QStringLiteral("U+%1 is encodable").arg(u, 4, 16, QLatin1Char('0'))));
        QVERIFY2(rt::encodeCp1252(QString(c)) == "?",
                 qPrintable(QStringLiteral("U+%1 is not a ?").arg(u, 4, 16, QLatin1Char('0'))));
    }
    // 65536 units less 2048 surrogates and 256 held characters leave 63232. The sum comes out only
    // if the held characters are all distinct and none is a surrogate, so it also guards against a
    // loop that skipped too much.
    QCOMPARE(others, 0x10000 - 0x800 - 256);
}

QTEST_APPLESS_MAIN(TestCodepage)
#include "test_codepage.moc"
