// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_table.h"

// Keeps the glossary's records in a fixed array and compares terms. Appending, replacing and
// deleting reach their slots through daten(), which tests the number and turns 1..50 into index
// 0..49.
Datensatz &RecordTable::daten(rt::Integer n)
{
    if (n < 1 || n > MAX_SAETZE)
        rt::raiseError(rt::err::SubscriptOutOfRange);
    return m_daten[std::size_t(n - 1)];
}

const Datensatz &RecordTable::daten(rt::Integer n) const
{
    return const_cast<RecordTable *>(this)->daten(n);
}

void RecordTable::satz_anhaengen(const QString &begriff, const QString &erklaerung)
{
    anzahl += 1;
    daten(anzahl).begriff = begriff;
    daten(anzahl).erklaerung = erklaerung;
}

void RecordTable::satz_ersetzen(rt::Integer n, const QString &begriff, const QString &erklaerung)
{
    daten(n).begriff = begriff;
    daten(n).erklaerung = erklaerung;
}

void RecordTable::satz_loeschen(rt::Integer n)
{
    // Later records move down one slot, lowest first, so that none is overwritten before it is
    // copied: deleting 3 of 5 copies 4 to 3, then 5 to 4.
    const rt::Integer last = anzahl;
    for (rt::Integer k = n + 1; k <= last; k += 1)
        daten(k - 1) = daten(k);
    anzahl -= 1;
}

bool sameTerm(const QString &stored, const QString &typed)
{
    return rt::rtrim(rt::ucase(stored)) == rt::rtrim(rt::ucase(typed));
}
