// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "codepage.h"

#include <QByteArray>
#include <QString>

namespace rt {

namespace {

// The code page is Latin-1 but for the row 80 to 9F, which holds
// typographic marks and a few letters. Its five undefined bytes stand for
// the control characters of the same number, so that every byte comes back.
// A table of our own: the toolkit's converter loads the whole conversion
// data set for these 32 characters.
constexpr char16_t Row80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeUnit(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i) {
        if (Row80[i] == u)
            return char(0x80 + i);
    }
    // A surrogate half lands here too: a pair stands for a character beyond
    // the code page, and a lone half (a pair cut at a field's width) is no
    // character at all.
    return '?';
}

} // namespace

QByteArray encodeCp1252(const QString &text)
{
    QByteArray result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = encodeUnit(text.at(i).unicode());
    return result;
}

QString decodeCp1252(const QByteArray &bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Row80[b - 0x80] : char16_t(b));
    }
    return result;
}

} // namespace rt
