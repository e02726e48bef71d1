// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the user sees in the boxes is what the list shows and the file gets:
// typing behind a loaded field extends it, and a character the file cannot
// hold is a "?" from the moment it arrives.

#include "window_fixture.h"

#include "fixed_string.h"
#include "list_box.h"
#include "text_box.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace {

enum class Way { Typed, Pasted, Dropped, Accessible };

// Puts the text into the empty box as a user or an assistive tool does.
void enter(rt::TextBox *box, const QString &text, Way way)
{
    box->setFocus();
    switch (way) {
    case Way::Typed:
        // One key event per character, as a keyboard or an input method
        // sends it: an emoji arrives as one event of two UTF-16 units.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype units = text.at(i).isHighSurrogate() ? 2 : 1;
            const QString one = text.mid(i, units);
            QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, one, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, one, Qt::NoModifier);
            i += units - 1;
        }
        break;
    case Way::Pasted:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::Dropped: {
        QMimeData data;
        data.setText(text);
        const QPoint at(box->width() / 2, box->height() / 2);
        QDragEnterEvent enterEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enterEvent);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &dropped);
        QVERIFY(dropped.isAccepted());
        break;
    }
    case Way::Accessible: {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        QVERIFY(iface && iface->editableTextInterface());
        iface->editableTextInterface()->insertText(0, text);
        break;
    }
    }
}

} // namespace

class TestTypedText : public QObject
{
    Q_OBJECT

private slots:
    void typingBehindALoadedField_data();
    void typingBehindALoadedField();
    void outsideTheCodePage_data();
    void outsideTheCodePage();
};

void TestTypedText::typingBehindALoadedField_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<bool>("intoTerm");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("saved");

    const QString changedTerm = QStringLiteral("geänderter Datensatz zum Begriff Apfelbaum wurde übernommen!");
    const QString sameTerm = QStringLiteral("geänderter Datensatz zum Begriff Apfel wurde übernommen!");
    QTest::newRow("click behind the term, type")
        << true << true << "baum" << changedTerm
        << fileOf({{"Zebra", "gestreift"}, {"Apfelbaum", "Frucht"}, {"Maus", "Nagetier"}});
    QTest::newRow("End in the term, type")
        << false << true << "baum" << changedTerm
        << fileOf({{"Zebra", "gestreift"}, {"Apfelbaum", "Frucht"}, {"Maus", "Nagetier"}});
    QTest::newRow("click behind the explanation, type")
        << true << false << ", rot" << sameTerm
        << fileOf({{"Zebra", "gestreift"}, {"Apfel", "Frucht, rot"}, {"Maus", "Nagetier"}});
    QTest::newRow("End in the explanation, type")
        << false << false << ", rot" << sameTerm
        << fileOf({{"Zebra", "gestreift"}, {"Apfel", "Frucht, rot"}, {"Maus", "Nagetier"}});
}

void TestTypedText::typingBehindALoadedField()
{
    QFETCH(bool, byClick);
    QFETCH(bool, intoTerm);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QByteArray, saved);

    WindowFixture f;
    f.start(threeRecordsFile());
    frmTermika &w = f.w();
    f.clickOption(1);
    f.doubleClickEntry(QStringLiteral("Apfel"));
    rt::TextBox *box = intoTerm ? w.txtBegriff : w.txtErklaerung;
    const QString loaded = box->text();
    QCOMPARE(loaded.size(), intoTerm ? 20 : 50);

    if (byClick) {
        f.click(box);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    } else {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
    }
    f.type(box, typed);

    // The padding stays behind the typed text, and the fixed width cuts
    // only that.
    const int end = int(rt::rtrim(loaded).size());
    QCOMPARE(box->text(), loaded.left(end) + typed + loaded.mid(end));
    f.dialogs.clear();
    f.altKey('e');
    QCOMPARE(f.dialogs.texts(), QStringList({message}));
    f.dialogs.clear();
    f.dialogs.answer({rt::AnswerOk});
    f.altKey('e');
    QVERIFY(f.w().isUnloaded());
    QCOMPARE(f.fileBytes(), saved);
}

void TestTypedText::outsideTheCodePage_data()
{
    QTest::addColumn<int>("way");

    QTest::newRow("typed") << int(Way::Typed);
    QTest::newRow("pasted") << int(Way::Pasted);
    QTest::newRow("dropped") << int(Way::Dropped);
    QTest::newRow("written through the accessibility interface") << int(Way::Accessible);
}

void TestTypedText::outsideTheCodePage()
{
    QFETCH(int, way);

    // An emoji (two UTF-16 units), a Hungarian ő, a right-to-left mark;
    // beside them what the code page does hold.
    const QString term = QStringLiteral("Ei\U0001F600 Győr\u200F");
    const QString explanation = QStringLiteral("„Maß“ für 5 € … ő");
    const QString shownTerm = QStringLiteral("Ei?? Gy?r?");
    const QString shownExplanation = QStringLiteral("„Maß“ für 5 € … ?");

    QByteArray saved;
    {
        WindowFixture f;
        f.start(QByteArray());
        frmTermika &w = f.w();
        enter(w.txtBegriff, term, Way(way));
        enter(w.txtErklaerung, explanation, Way(way));
        QCOMPARE(w.txtBegriff->text(), shownTerm);
        QCOMPARE(w.txtErklaerung->text(), shownExplanation);

        f.altKey('e');
        QCOMPARE(f.dialogs.texts(), QStringList({"Datensatz zum Begriff " + shownTerm + " wurde übernommen!"}));
        QCOMPARE(f.listTexts(), QStringList({shownTerm.leftJustified(20)}));
        f.dialogs.answer({rt::AnswerOk});
        f.altKey('e');
        QVERIFY(w.isUnloaded());
        saved = f.fileBytes();
    }
    QCOMPARE(saved, recordBytes(shownTerm, shownExplanation));

    // The next start shows what the user saw.
    WindowFixture second;
    second.start(saved);
    QCOMPARE(second.listTexts(), QStringList({shownTerm.leftJustified(20)}));
}

QTEST_MAIN(TestTypedText)
#include "test_typed_text.moc"
