// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace rt {

// A fixed-width text field: it always holds exactly Width UTF-16 units.
template<int Width>
class FixedString
{
public:
    FixedString()
        : m_text(Width, QLatin1Char(' '))
    {
    }

    // Storing cuts a longer text and pads a shorter one with spaces on the
    // right; nothing else is altered.
    FixedString &operator=(const QString &text)
    {
        m_text = text.left(Width);
        if (m_text.size() < Width)
            m_text += QString(Width - m_text.size(), QLatin1Char(' '));
        return *this;
    }

    // Reading gives the full width, trailing spaces included.
    const QString &text() const { return m_text; }

    friend bool operator==(const FixedString &a, const FixedString &b) { return a.m_text == b.m_text; }

private:
    QString m_text;
};

// Upper-cases unit by unit with the simple case mapping, so a text keeps
// its length (ß stays ß) and both sides of a comparison map alike.
QString ucase(const QString &text);

// Removes trailing U+0020 only; tabs and other blanks stay.
QString rtrim(const QString &text);

} // namespace rt
