// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "glossary.h"

#include "work_dir.h"

// Holds the fixed and generated glossaries and turns record lists into data file bytes through
// recordBytes(), so a test can compare a saved file with the records it expects.
Records threeRecords()
{
    return {{QStringLiteral("Zebra"), QStringLiteral("gestreift")},
            {QStringLiteral("Apfel"), QStringLiteral("Frucht")},
            {QStringLiteral("Maus"), QStringLiteral("Nagetier")}};
}

QByteArray threeRecordsFile()
{
    return fileOf(threeRecords());
}

QString padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

QStringList paddedTerms(const QStringList &terms)
{
    QStringList result;
    for (const QString &term : terms)
        result << padded(term);
    return result;
}

QByteArray fileOf(const Records &records)
{
    QByteArray bytes;
    for (const auto &[begriff, erklaerung] : records)
        bytes += recordBytes(begriff, erklaerung);
    return bytes;
}

Records numberedRecords(int count)
{
    Records records;
    for (int k = 1; k <= count; ++k) {
        // Two digits keep text order equal to number order up to a count of 99: 02 sorts before
        // 10, but 100 would sort before 11.
        const QString number = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        records.append({QStringLiteral("Begriff ") + number, QStringLiteral("Erklärung ") + number});
    }
    return records;
}
