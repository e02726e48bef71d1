// Checks the short cuts that keep ICU out of Termika's start-up against ICU
// itself: the list's German order against the collator on random texts of
// the letters the short cut covers (and a few it leaves to the collator),
// and the code page 1252 decoder against the toolkit's converter on every
// byte. Prints the first disagreement and exits 1; 0 when all agree.
#include "codepage.h"
#include "list_box.h"

#include <QApplication>
#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <cstdio>

namespace {

QString randomText(QRandomGenerator &random)
{
    static const QString letters = QStringLiteral(" 0129abersstuzABSSUZäöüÄÖÜßß-é");
    QString text;
    const int length = int(random.bounded(7));
    for (int i = 0; i < length; ++i)
        text += letters.at(int(random.bounded(letters.size())));
    if (random.bounded(3) == 0)
        text = text.leftJustified(8, QLatin1Char(' '));
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    QStringDecoder decoder("CP1252");
    const QString expected = decoder.decode(every);
    const QString decoded = rt::decodeCp1252(every);
    for (int b = 0; b < 256; ++b) {
        if (decoded.at(b) != expected.at(b)) {
            std::printf("code page 1252: byte %02x gives U+%04X, not U+%04X\n", b, decoded.at(b).unicode(),
                        expected.at(b).unicode());
            return 1;
        }
    }

    const QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    QRandomGenerator random(1252);
    long compared = 0;
    for (int round = 0; round < 20000; ++round) {
        rt::ListBox list(nullptr);
        for (int i = 0; i < 24; ++i)
            list.addSorted(randomText(random));
        for (int i = 1; i < list.count(); ++i, ++compared) {
            const QString before = list.item(i - 1)->text();
            const QString after = list.item(i)->text();
            if (collator.compare(before, after) > 0) {
                std::printf("German order: \"%s\" before \"%s\"\n", qPrintable(before), qPrintable(after));
                return 1;
            }
        }
    }
    std::printf("German order and code page 1252 agree with ICU (%ld neighbours, 256 bytes)\n", compared);
    return 0;
}
