// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fixed_string.h"

namespace rt {

// Both helpers return a new string and leave the caller's text as it was.
QString ucase(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = c.toUpper();
    return result;
}

QString rtrim(const QString &text)
{
    qsizetype end = text.size();
    // Testing end first keeps at(-1) from being read when the text is empty or all spaces.
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

} // namespace rt
