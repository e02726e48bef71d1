// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The list sorts the glossary's usual letters without loading the
// collator's data; that order must be the collator's own. Random lists of
// those letters, and of a few that are left to the collator, are sorted by
// the list and every pair of neighbours is checked against ICU.
#include "list_box.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

class TestListOrder : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithTheCollator_data();
    void agreesWithTheCollator();
};

void TestListOrder::agreesWithTheCollator_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addRow("Buchstaben, Umlaute, ß, Ziffern, Leerzeichen") << QStringLiteral(" 0129abersstuzABSSUZäöüÄÖÜßß");
    QTest::addRow("mit Zeichen, die der Collator ordnet") << QStringLiteral(" 09aesuzAESUZäöüÄÖÜß-éÉ'.ñ€");
}

void TestListOrder::agreesWithTheCollator()
{
    QFETCH(QString, letters);
    const QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    QRandomGenerator random(1252);
    for (int round = 0; round < 5000; ++round) {
        rt::ListBox list(nullptr);
        for (int i = 0; i < 24; ++i) {
            QString text;
            const int length = int(random.bounded(7));
            for (int k = 0; k < length; ++k)
                text += letters.at(int(random.bounded(letters.size())));
            // The list holds terms padded to their field's width.
            if (random.bounded(3) == 0)
                text = text.leftJustified(8, QLatin1Char(' '));
            list.addSorted(text);
        }
        for (int i = 1; i < list.count(); ++i) {
            const QString before = list.item(i - 1)->text();
            const QString after = list.item(i)->text();
            QVERIFY2(collator.compare(before, after) <= 0,
                     qPrintable(QStringLiteral("\"%1\" vor \"%2\"").arg(before, after)));
        }
    }
}

QTEST_MAIN(TestListOrder)
#include "test_list_order.moc"
