// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The captions: access keys under every caption and in the window, their click at once, captions that fit.

#include "caption_controls.h"
#include "command_button.h"
#include "control_host.h"
#include "option_array.h"
#include "text_box.h"
#include "window_fixture.h"

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

// Checks that the access keys of the two command buttons click them and that the captions of
// buttons and options fit the space the style leaves. Two tests put bare controls on a Host, so
// that key handling is seen apart from the window's logic; the others run the real window through
// WindowFixture. The caption pairs stand in one data function, and the fit test borrows its rows,
// so a row added there is checked both ways. Each test builds its own host or fixture, so no state
// carries over between rows.
class TestCaptions : public QObject
{
    Q_OBJECT

private slots:
    void accessKeysUnderEveryCaption_data();
    void accessKeysUnderEveryCaption();
    void accessKeysInTheWindow_data();
    void accessKeysInTheWindow();
    void accessKeyClicksAtOnce();
    void captionsFitTheirButtons_data();
    void captionsFitTheirButtons();
    void optionCaptionsFit();
};

void TestCaptions::accessKeysUnderEveryCaption_data()
{
    QTest::addColumn<QString>("ende");
    QTest::addColumn<QString>("abbrechen");

    // The ampersand moves about in the captions, yet its letter stays E for the first button and A
    // for the second: "Änderung übern&ehmen" marks the e of "ehmen".
    QTest::newRow("nothing pending") << "&Ende"
                                     << "Programm &abbrechen";
    QTest::newRow("Erfassen pending") << "&Erfasste Daten übernehmen"
                                      << "Erfassung &abbrechen";
    QTest::newRow("Ändern pending") << "Änderung übern&ehmen"
                                    << "Änderung &abbrechen";
    QTest::newRow("Löschen pending") << "Löschung vorn&ehmen"
                                     << "Löschung &abbrechen";
}

void TestCaptions::accessKeysUnderEveryCaption()
{
    QFETCH(QString, ende);
    QFETCH(QString, abbrechen);

    Host host;
    rt::CommandButton cmdAbbrechen(&host);
    rt::CommandButton cmdEnde(&host);
    rt::TextBox box(&host);
    cmdAbbrechen.setGeometry(8, 200, 137, 49);
    cmdEnde.setGeometry(200, 200, 145, 49);
    box.setGeometry(8, 8, 200, 28);
    cmdAbbrechen.setCaption(abbrechen);
    cmdEnde.setCaption(ende);
    QStringList clicks;
    cmdEnde.onClick([&] { clicks << QStringLiteral("Ende"); });
    cmdAbbrechen.onClick([&] { clicks << QStringLiteral("Abbrechen"); });
    host.showActive();
    box.setFocus();

    QTest::keyClick(&box, Qt::Key_E, Qt::AltModifier);
    // QTRY_COMPARE keeps the event loop running, so a click that comes late still passes here;
    // accessKeyClicksAtOnce is the stricter test.
    QTRY_COMPARE(clicks, QStringList({"Ende"}));
    QTest::keyClick(&box, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(clicks, QStringList({"Ende", "Abbrechen"}));
    // An access key must not be typed as well.
    QVERIFY(box.text().isEmpty());
}

void TestCaptions::accessKeysInTheWindow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("clicked");

    // Three modes, pending or not, two letters: twelve rows.
    for (int mode : {0, 1, 2}) {
        const char *name = mode == 0 ? "Erfassen" : mode == 1 ? "Ändern" : "Löschen";
        for (bool pending : {false, true}) {
            QTest::addRow("%s, %s, Alt+E: cmdEnde", name, pending ? "pending" : "nothing pending")
                << mode << pending << 'e' << "cmdEnde";
            QTest::addRow("%s, %s, Alt+A: cmdAbbrechen", name, pending ? "pending" : "nothing pending")
                << mode << pending << 'a' << "cmdAbbrechen";
        }
    }
}

void TestCaptions::accessKeysInTheWindow()
{
    QFETCH(int, mode);
    QFETCH(bool, pending);
    QFETCH(char, letter);
    QFETCH(QString, clicked);

    WindowFixture f;
    f.start(fileOf({{"Zebra", "gestreift"}, {"Apfel", "Frucht"}}));
    frmTermika &w = f.w();
    if (mode != 0)
        f.clickOption(mode);
    // Typing starts an entry in mode 0, while modes 1 and 2 need a record loaded from the list.
    if (pending && mode == 0) {
        f.type(w.txtBegriff, QStringLiteral("Haus"));
        f.type(w.txtErklaerung, QStringLiteral("Gebäude"));
    } else if (pending) {
        f.doubleClickEntry(QStringLiteral("Apfel"));
    }
    // Without this check a row named pending could pass on the idle captions.
    QCOMPARE(int(w.vorgang_offen), int(pending ? rt::True : rt::False));
    QStringList clicks;
    // Connected after the set-up, so the list holds just what the access key causes.
    QObject::connect(w.cmdEnde, &QPushButton::clicked, [&] { clicks << QStringLiteral("cmdEnde"); });
    QObject::connect(w.cmdAbbrechen, &QPushButton::clicked, [&] { clicks << QStringLiteral("cmdAbbrechen"); });
    // The deletion asks first; this run keeps the entry.
    if (pending && mode == 2 && letter == 'e')
        f.dialogs.answer({rt::AnswerNo});

    f.altKey(letter);

    // The whole list is compared: a second click, or one on the other button, fails too.
    QCOMPARE(clicks, QStringList({clicked}));
    // An answer left over would mean that the deletion never asked.
    QCOMPARE(f.dialogs.unanswered(), 0);
}

// The access key clicks while it is handled, not a moment later: keys that
// follow it never reach the box that had the focus.
void TestCaptions::accessKeyClicksAtOnce()
{
    Host host;
    rt::CommandButton cmdEnde(&host);
    rt::TextBox box(&host);
    cmdEnde.setGeometry(200, 200, 145, 49);
    box.setGeometry(8, 8, 200, 28);
    cmdEnde.setCaption(QStringLiteral("&Erfasste Daten übernehmen"));
    QStringList clicks;
    // Records the box's text at the moment of the click, so the list tells when the handler ran:
    // "Frucht" before the later keys, "Fruchtxyz" after them.
    cmdEnde.onClick([&] { clicks << box.text(); });
    host.showActive();
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("Frucht"));

    QTest::keyClick(&box, Qt::Key_E, Qt::AltModifier);
    // QCOMPARE does not wait, so the click must have happened before keyClick returned.
    QCOMPARE(clicks, QStringList({"Frucht"}));
    // An animated click would still hold the button down here.
    QVERIFY(!cmdEnde.isDown());
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    QCOMPARE(clicks, QStringList({"Frucht"}));
}

void TestCaptions::captionsFitTheirButtons_data()
{
    accessKeysUnderEveryCaption_data();
}

void TestCaptions::captionsFitTheirButtons()
{
    // Longer captions wrap onto a second line, for which the buttons are as
    // high as they are; none may lose a letter at the window's sizes.
    QFETCH(QString, ende);
    QFETCH(QString, abbrechen);

    WindowFixture f;
    // No records are needed, as the captions are set by hand below.
    f.start(QByteArray());
    const std::pair<rt::CommandButton *, QString> buttons[] = {{f.w().cmdEnde, ende}, {f.w().cmdAbbrechen, abbrechen}};
    for (const auto &[button, caption] : buttons) {
        button->setCaption(caption);
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect area = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        // The text wraps at the area's width, and the mnemonic flag keeps the ampersand from being
        // measured. Too many lines, or a word that is too wide, make the result larger than the
        // area.
        const QRect needed =
            metrics.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
        QVERIFY2(area.contains(needed), qPrintable(caption));
        // horizontalAdvance would count the ampersand as a letter, so it is removed first.
        const bool oneLine = metrics.horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) <= area.width();
        // Two lines or more exactly when the caption is too wide for one.
        QCOMPARE(needed.height() >= 2 * metrics.height(), !oneLine);
    }
}

void TestCaptions::optionCaptionsFit()
{
    WindowFixture f;
    f.start(QByteArray());
    for (int i = 0; i < f.w().optAuswahl->count(); ++i) {
        QRadioButton *button = f.w().optAuswahl->button(i);
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect area = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        // Measures the ink of the glyphs alone, without the font's spare line height.
        const QRect needed = button->fontMetrics().tightBoundingRect(button->text());
        // Only sizes are compared, because the tight rectangle lies relative to the text's
        // baseline and not inside the button.
        QVERIFY2(needed.width() <= area.width() && needed.height() <= area.height(), qPrintable(button->text()));
    }
}

QTEST_MAIN(TestCaptions)
#include "test_captions.moc"
