// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "runtime_error.h"

#include <cstdint>
#include <limits>

namespace rt {

// A 16-bit signed integer whose arithmetic is overflow-tested: a result
// outside its range raises error 6 instead of wrapping.
class Integer
{
public:
    constexpr Integer() = default;
    constexpr Integer(std::int16_t v)
        : m_value(v)
    {
    }

    // Narrowing from a wider number (an item's 32-bit data, say) is tested too.
    static Integer fromLong(long long v)
    {
        if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
            raiseError(err::Overflow);
        return Integer(static_cast<std::int16_t>(v));
    }

    constexpr operator std::int16_t() const { return m_value; }

    Integer &operator+=(Integer other) { return *this = fromLong(long(m_value) + other.m_value); }
    Integer &operator-=(Integer other) { return *this = fromLong(long(m_value) - other.m_value); }
    friend Integer operator+(Integer a, Integer b) { return a += b; }
    friend Integer operator-(Integer a, Integer b) { return a -= b; }
    friend Integer operator+(Integer a, int b) { return fromLong(long(a.m_value) + b); }
    friend Integer operator-(Integer a, int b) { return fromLong(long(a.m_value) - b); }
    Integer &operator+=(int other) { return *this = *this + other; }
    Integer &operator-=(int other) { return *this = *this - other; }

private:
    std::int16_t m_value = 0;
};

// Booleans are 16-bit: True is -1, False is 0.
using Boolean = std::int16_t;
constexpr Boolean True = -1;
constexpr Boolean False = 0;

} // namespace rt
