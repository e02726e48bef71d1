// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "german_order.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>

namespace rt {

namespace {

// Built on first use: the collator loads the locale's collation data, well
// over a megabyte, which the window needs only for texts that the German
// order below does not cover.
const QCollator &germanOrder()
{
    static const QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    return collator;
}

// The collator's order for the letters a German glossary is made of (space,
// digits, a to z, the umlauts and ß), worked out here without loading its
// data. Each character gives collation elements of three weights: the letter
// (ä counts as a, ß as ss), then its accent (a plain letter before an
// umlaut, ss before ß), then its case (lower before upper). Two texts are
// compared letter by letter, then accent by accent, then case by case.
struct GermanWeights
{
    QVarLengthArray<char, 64> letters;
    QVarLengthArray<char, 64> accents;
    QVarLengthArray<char, 64> cases;

    void add(char letter, char accent, char letterCase)
    {
        if (letter)
            letters.append(letter);
        accents.append(accent);
        cases.append(letterCase);
    }
};

enum : char { Plain = 1, Umlaut = 2, SharpS = 3 };
enum : char { Lower = 1, Upper = 2 };

// False for a text with a character outside the covered set.
bool germanWeights(const QString &text, GermanWeights &weights)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ') {
            weights.add(1, Plain, Lower);
        } else if (u >= u'0' && u <= u'9') {
            weights.add(char(2 + (u - u'0')), Plain, Lower);
        } else if (u >= u'a' && u <= u'z') {
            weights.add(char(12 + (u - u'a')), Plain, Lower);
        } else if (u >= u'A' && u <= u'Z') {
            weights.add(char(12 + (u - u'A')), Plain, Upper);
        } else if (u == u'ß') {
            weights.add(12 + ('s' - 'a'), Plain, Lower);
            weights.add(0, SharpS, Lower);
            weights.add(12 + ('s' - 'a'), Plain, Lower);
        } else {
            static const char16_t umlauts[] = u"äöüÄÖÜ";
            static const char bases[] = "aouaou";
            int k = 0;
            while (k < 6 && umlauts[k] != u)
                ++k;
            if (k == 6)
                return false;
            weights.add(char(12 + (bases[k] - 'a')), Plain, k < 3 ? Lower : Upper);
            weights.add(0, Umlaut, Lower);
        }
    }
    return true;
}

template<typename Weights>
int compareWeights(const Weights &a, const Weights &b)
{
    const int common = int(std::min(a.size(), b.size()));
    for (int i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

int germanCompare(const QString &a, const QString &b)
{
    GermanWeights wa;
    GermanWeights wb;
    if (!germanWeights(a, wa) || !germanWeights(b, wb))
        return germanOrder().compare(a, b);
    if (const int byLetter = compareWeights(wa.letters, wb.letters))
        return byLetter;
    if (const int byAccent = compareWeights(wa.accents, wb.accents))
        return byAccent;
    return compareWeights(wa.cases, wb.cases);
}

} // namespace rt
