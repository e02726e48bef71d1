// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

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

QString decodeCp1252(const QByteArray &bytes)
{
    // Opening the converter costs more than decoding a field; a single-byte
    // code page keeps no state from one call to the next.
    static QStringDecoder decoder(CodePageName);
    decoder.resetState();
    return decoder.decode(bytes);
}

} // namespace rt
