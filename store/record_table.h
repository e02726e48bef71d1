// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "fixed_string.h"
#include "integer.h"

#include <array>

// The glossary in memory: a fixed table of 50 records, numbered 1 to 50,
// of which records 1..anzahl are in use, in the order they were added.

struct Datensatz
{
    rt::FixedString<20> begriff;
    rt::FixedString<50> erklaerung;
};

constexpr std::int16_t MAX_SAETZE = 50;

class RecordTable
{
public:
    // Record n, its number tested against 1..50 (error 9).
    Datensatz &daten(rt::Integer n);
    const Datensatz &daten(rt::Integer n) const;

    rt::Integer anzahl;

    void satz_anhaengen(const QString &begriff, const QString &erklaerung);
    void satz_ersetzen(rt::Integer n, const QString &begriff, const QString &erklaerung);
    // The slot that falls free keeps the record that stood last.
    void satz_loeschen(rt::Integer n);

private:
    std::array<Datensatz, MAX_SAETZE> m_daten;
};

// The comparison of the duplicate test: a stored term and a typed one are
// the same term when they agree after upper-casing and removing trailing
// spaces. Leading spaces count, and the typed text is not cut to 20.
bool sameTerm(const QString &stored, const QString &typed);
