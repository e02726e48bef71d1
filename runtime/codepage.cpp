#include "codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <algorithm>

namespace rt {

namespace {
const char *const CodePageName = "CP1252";
}

QByteArray encodeCp1252(const QString &text)
{
    // A surrogate half is never encodable: a pair stands for a character
    // beyond the code page, and a lone half (a pair cut at a field's width)
    // is no character at all. The encoder would hold back a trailing high
    // half without any error, so these are kept away from it.
    const bool hasSurrogate = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    if (!hasSurrogate) {
        QStringEncoder encoder(CodePageName);
        const QByteArray whole = encoder.encode(text);
        if (!encoder.hasError() && whole.size() == text.size())
            return whole;
    }

    // Qt writes a SUB byte for an unencodable character and only flags the
    // call as a whole, and the flag outlives resetState(); so each unit gets
    // an encoder of its own and a "?" when that one fails.
    QByteArray result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c.isSurrogate()) {
            result += '?';
            continue;
        }
        QStringEncoder encoder(CodePageName);
        const QByteArray one = encoder.encode(QStringView(&c, 1));
        if (encoder.hasError() || one.size() != 1)
            result += '?';
        else
            result += one;
    }
    return result;
}

// By table rather than through the toolkit's converter: that one opens ICU's
// conversion data (a megabyte) at start-up, when the data file is read.
// Code page 1252 is Latin-1 but for 0x80 to 0x9F; the five bytes it leaves
// unassigned stand for the control characters of the same number, as the
// converter has them too.
QString decodeCp1252(const QByteArray &bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        *out++ = byte >= 0x80 && byte < 0xA0 ? QChar(high[byte - 0x80]) : QChar(byte);
    }
    return text;
}

} // namespace rt
