// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Glossaries the tests start from, as records (term, explanation) and as
// the bytes of the data file.
using Records = QList<QPair<QString, QString>>;

// Zebra, Apfel and Maus as records 1, 2 and 3: the list shows them in
// another order than the table holds them.
Records threeRecords();
QByteArray threeRecordsFile();

// A field as the table holds it and the list shows a term: padded with
// spaces to its width, cut when longer.
QString padded(const QString &text, int width = 20);
QStringList paddedTerms(const QStringList &terms);

// The file bytes of the given records, in order.
QByteArray fileOf(const Records &records);

// A glossary of that many records: "Begriff 01", "Erklärung 01" and so on,
// in this order, which is also their sorted order.
Records numberedRecords(int count);
