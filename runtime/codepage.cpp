#include "codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace rt {

namespace {
const char *const CodePageName = "CP1252";
}

QByteArray encodeCp1252(const QString &text)
{
    QStringEncoder encoder(CodePageName);
    QByteArray whole = encoder.encode(text);
    if (!encoder.hasError())
        return whole;

    // Qt writes a SUB byte for an unencodable character and only flags the
    // call as a whole, so find the culprits one unit at a time. A lone
    // surrogate half is never encodable, which makes an emoji two "?".
    QByteArray result;
    result.reserve(text.size());
    for (QChar c : text) {
        encoder.resetState();
        const QByteArray one = encoder.encode(QStringView(&c, 1));
        if (encoder.hasError() || one.size() != 1 || c.isSurrogate())
            result += '?';
        else
            result += one;
    }
    return result;
}

QString decodeCp1252(const QByteArray &bytes)
{
    QStringDecoder decoder(CodePageName);
    return decoder.decode(bytes);
}

} // namespace rt
