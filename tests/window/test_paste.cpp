// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include "codepage.h"
#include "command_button.h"
#include "list_box.h"
#include "text_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace {

// Checks what becomes of text that is pasted or dropped into the term and explanation boxes: it
// has to arrive as one line that the code page can hold. The first test crosses a table of texts
// with three ways of arrival. It looks at the box's final text, at each change the box reports on
// the way, and at whether an addition is then pending. The second test follows pasted text through
// confirming, saving and quitting, then starts another window on the saved bytes. Both go through
// the paste helper, which uses the application's clipboard, so each paste replaces what an earlier
// one left there.
enum class Arrival { PastedIntoTerm, PastedIntoExplanation, DroppedOnTerm };

// Line and paragraph separators are compared by name because Unicode puts them in separator
// categories of their own. The category test alone would let U+2028 through.
bool holdsControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

void paste(rt::TextBox *box, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    // Confirms that the clipboard hands back the raw text, so that a later mismatch points to the
    // box and not to the clipboard. A failure here leaves this helper but not the calling test.
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    box->setFocus();
    // Moves the cursor to the end without selecting, so the paste adds to the text and doesn't
    // replace a selection.
    box->end(false);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Sends the three events of a drag by hand, in the order Qt delivers them: enter, move, drop.
// sendEvent returns after the box has handled the event, so the data object on the stack outlives
// its use.
void drop(rt::TextBox *box, const QString &text)
{
    QMimeData data;
    data.setText(text);
    // Four pixels from the right edge at half height, a point inside the box.
    const QPoint at(box->width() - 4, box->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &dropped);
    QVERIFY(dropped.isAccepted());
}

} // namespace

class TestPaste : public QObject
{
    Q_OBJECT

private slots:
    void arrivesOnOneLine_data();
    void arrivesOnOneLine();
    void savedAndReadBack();
};

// Qt Test calls this before arrivesOnOneLine and then runs that test once per row added here.
void TestPaste::arrivesOnOneLine_data()
{
    QTest::addColumn<int>("arrival");
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("arrived");

    // The rows state the conversion: a CR LF pair, a lone CR or LF, a tab and U+2028 each become
    // one space, and other control characters vanish. A character outside the code page becomes
    // one question mark per UTF-16 unit, so the emoji, a surrogate pair, gives two. A break at the
    // end counts too, hence the trailing space in "eins zwei ". The bell literal is split because
    // a hex escape takes in all hex digits that follow, and the c of "cke" is one.
    const struct
    {
        const char *name;
        QString incoming;
        QString arrived;
    } texts[] = {
        {"CR LF", QStringLiteral("Haus\r\nBau"), QStringLiteral("Haus Bau")},
        {"LF alone", QStringLiteral("Haus\nBau"), QStringLiteral("Haus Bau")},
        {"CR alone", QStringLiteral("Haus\rBau"), QStringLiteral("Haus Bau")},
        {"two lines ended by CR LF", QStringLiteral("eins\r\nzwei\r\n"), QStringLiteral("eins zwei ")},
        {"tab", QStringLiteral("Soll\tHaben"), QStringLiteral("Soll Haben")},
        {"bell character dropped",
         QStringLiteral("Glo\x07"
                        "cke"),
         QStringLiteral("Glocke")},
        {"escape and DEL dropped",
         QStringLiteral("\x1b"
                        "Tür\x7f"),
         QStringLiteral("Tür")},
        {"Unicode line separator", QStringLiteral("Öl") + QChar(QChar::LineSeparator) + QStringLiteral("Ähre"),
         QStringLiteral("Öl Ähre")},
        {"only a control character: nothing arrives", QStringLiteral("\x01"), QString()},
        {"emoji beyond the code page: one ? per UTF-16 unit", QStringLiteral("Ei\U0001F600er"),
         QStringLiteral("Ei??er")},
        {"ő beyond the code page", QStringLiteral("Győr"), QStringLiteral("Gy?r")},
        {"right-to-left mark beyond the code page", QStringLiteral("ab\u200Fcd"), QStringLiteral("ab?cd")},
        {"what the code page holds stays", QStringLiteral("„Maß“ … 5 € ‰"), QStringLiteral("„Maß“ … 5 € ‰")},
    };
    const struct
    {
        const char *name;
        Arrival arrival;
    } ways[] = {{"pasted into the term", Arrival::PastedIntoTerm},
                {"pasted into the explanation", Arrival::PastedIntoExplanation},
                {"dropped on the term", Arrival::DroppedOnTerm}};
    // Thirteen texts times three ways give 39 rows.
    for (const auto &way : ways) {
        for (const auto &t : texts)
            QTest::addRow("%s, %s", t.name, way.name) << int(way.arrival) << t.incoming << t.arrived;
    }
}

void TestPaste::arrivesOnOneLine()
{
    QFETCH(int, arrival);
    QFETCH(QString, incoming);
    QFETCH(QString, arrived);

    WindowFixture f;
    f.start(QByteArray());
    frmTermika &w = f.w();
    const bool intoTerm = Arrival(arrival) != Arrival::PastedIntoExplanation;
    rt::TextBox *box = intoTerm ? w.txtBegriff : w.txtErklaerung;
    // The other box already holds text, so the arrival decides whether an
    // addition is pending.
    f.type(intoTerm ? w.txtErklaerung : w.txtBegriff, QStringLiteral("x"));

    QStringList seen;
    // Connected before the text arrives, so a raw text that was set first and cleaned up
    // afterwards would be caught in the list.
    QObject::connect(box, &QLineEdit::textChanged, box, [&](const QString &text) { seen << text; });
    if (Arrival(arrival) == Arrival::DroppedOnTerm)
        drop(box, incoming);
    else
        paste(box, incoming);

    QCOMPARE(box->text(), arrived);
    // The box never held the raw text, not even for a moment.
    for (const QString &text : seen) {
        // Percent encoding keeps an invisible character readable in the failure message.
        QVERIFY2(!holdsControlCharacter(text), qPrintable(text.toUtf8().toPercentEncoding()));
        // A character the code page lacks would not survive encoding and decoding, so equality
        // shows that the text fits.
        QCOMPARE(rt::decodeCp1252(rt::encodeCp1252(text)), text);
    }
    // With "x" in the other box, the outcome hangs on this box alone. The row with only "\x01"
    // leaves it empty, so nothing is pending and the caption stays idle.
    const bool pending = !arrived.isEmpty();
    QCOMPARE(int(w.vorgang_offen), int(pending ? rt::True : rt::False));
    QCOMPARE(f.endCaption(), pending ? QStringLiteral("&Erfasste Daten übernehmen") : idleEnde);
}

void TestPaste::savedAndReadBack()
{
    QByteArray saved;
    {
        WindowFixture f;
        f.start(QByteArray());
        paste(f.w().txtBegriff, QStringLiteral("Haus\r\nBau"));
        paste(f.w().txtErklaerung, QStringLiteral("ein\tGebäude\x01\r\n"));
        // The first Alt+E takes the entry over, and the second, with nothing pending, ends the
        // run. The OK for the save question is queued in between, before the question comes up.
        f.altKey('e');
        QCOMPARE(f.dialogs.texts(), QStringList({"Datensatz zum Begriff Haus Bau wurde übernommen!"}));
        f.dialogs.answer({rt::AnswerOk});
        f.altKey('e');
        QVERIFY(f.w().isUnloaded());
        saved = f.fileBytes();
    }
    // The tab has become a space, \x01 is gone, and the pasted CR LF remains as the space after
    // "Gebäude".
    QCOMPARE(saved, recordBytes(QStringLiteral("Haus Bau"), QStringLiteral("ein Gebäude ")));
    // One line end for the term and one for the explanation. The separate counts of LF and CR are
    // also 2, so no stray half of a break is left inside a field.
    QCOMPARE(saved.count("\r\n"), 2);
    QCOMPARE(saved.count('\n'), 2);
    QCOMPARE(saved.count('\r'), 2);

    WindowFixture second;
    second.start(saved);
    // The saved bytes load without any message.
    QCOMPARE(second.dialogs.shown, QList<ScriptedDialogs::Shown>());
    QCOMPARE(int(second.w().tabelle.anzahl), 1);
    QCOMPARE(second.listTexts(), QStringList({QStringLiteral("Haus Bau").leftJustified(20)}));
    second.clickOption(1);
    second.doubleClickEntry(0);
    QCOMPARE(second.w().txtBegriff->text(), QStringLiteral("Haus Bau").leftJustified(20));
    // The box shows the explanation padded to 50 characters, so the space left by the line break
    // can't be told from the padding.
    QCOMPARE(second.w().txtErklaerung->text(), QStringLiteral("ein Gebäude").leftJustified(50));
}

QTEST_MAIN(TestPaste)
#include "test_paste.moc"
