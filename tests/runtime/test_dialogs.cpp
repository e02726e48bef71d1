// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// What the user saw in the box that was open, and how the test answered it.
struct Seen
{
    // Stays false if no box was answered; the tests check it before the other fields, which would
    // then hold only their defaults.
    bool found = false;
    QString title;
    QStringList captions;
    QString labelText;
    // The height the label asks for, not the one the layout gave it, so that spare room in the box
    // cannot pass for a second line.
    int labelHeight = 0;
    int lineHeight = 0;
    QString accessibleText;
    QRect frame;
    QRect available;
};

QMessageBox *openBox()
{
    // The list also holds hidden top-level widgets, hence the check for visibility below.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Looks for the open box from a timer while showMessage() waits in its modal
// loop, notes what it shows and answers it with a click or a key.
void answerWhenOpen(Seen &seen, const QString &action)
{
    // The timer has no parent and deletes itself once it has answered. It keeps a reference to
    // seen, so the caller's Seen must live until showMessage() has returned.
    auto *timer = new QTimer;
    // It fires repeatedly, because an early tick may come before the box is visible; such a tick
    // returns and leaves the work to the next.
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, action] {
        QMessageBox *box = openBox();
        if (!box)
            return;
        // Stopped before the answer is sent, so that no further tick answers a second time. The
        // deletion is deferred because the lambda now running belongs to this timer's connection.
        timer->stop();
        timer->deleteLater();
        seen.found = true;
        seen.title = box->windowTitle();
        const auto buttons = box->buttons();
        for (QAbstractButton *b : buttons)
            seen.captions << b->text();
        // The order of the buttons can differ between platforms and styles, so the captions are
        // compared sorted; the expected lists must be sorted too, "Abbrechen" before "OK".
        std::sort(seen.captions.begin(), seen.captions.end());
        // This is the object name QMessageBox gives its text label. If it is not found, the label
        // fields keep their defaults and the comparison of the text fails.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelText = label->text();
            seen.labelHeight = label->sizeHint().height();
            seen.lineHeight = label->fontMetrics().height();
            // Qt falls back to the label's own text for a screen reader when no accessible name is
            // set, and the test does the same.
            seen.accessibleText = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        }
        seen.frame = box->frameGeometry();
        seen.available = box->screen()->availableGeometry();
        // An action is either "key:" with a key name or "click:" with a caption. Of the keys only
        // Escape is told apart; any other name sends Return.
        if (action.startsWith(QLatin1String("key:"))) {
            const Qt::Key key = action == QLatin1String("key:Escape") ? Qt::Key_Escape : Qt::Key_Return;
            // The key goes to the box and not to a button, so the box itself decides which answer
            // Return or Escape stands for.
            QTest::keyClick(box, key);
            return;
        }
        const QString caption = action.mid(int(qstrlen("click:")));
        for (QAbstractButton *b : buttons) {
            // The whole caption has to match; "&Ja" would not be found as "Ja".
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        qWarning("no button %s", qPrintable(caption));
        // Without this a caption that no button has would leave showMessage() waiting in its modal
        // loop and the test would hang.
        box->done(0);
    });
    timer->start();
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // As the program does at its start; an untitled box shows this title.
    void initTestCase() { rt::setApplicationTitle(QStringLiteral("Termika")); }
    void realMessageBox_data();
    void realMessageBox();
    void crLfShowsTwoLines();
    void longTextFitsTheScreen_data();
    void longTextFitsTheScreen();
};

void TestDialogs::realMessageBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<int>("answer");

    // Each list is in the sorted order that answerWhenOpen() notes.
    const QStringList ok{"OK"};
    const QStringList okCancel{"Abbrechen", "OK"};
    const QStringList yesNo{"Ja", "Nein"};
    // An empty title expects the application title set in initTestCase().
    QTest::newRow("OK only, application title") << "Hallo" << 0 << ""
                                                << "click:OK" << ok << "Termika" << 1;
    QTest::newRow("OK only, Return") << "Hallo" << 0 << ""
                                     << "key:Return" << ok << "Termika" << 1;
    // With a single button Escape still counts as OK and answers 1; the rows with two buttons
    // expect the refusing answer, 2 or 7.
    QTest::newRow("OK only, Escape") << "Hallo" << 0 << ""
                                     << "key:Escape" << ok << "Termika" << 1;
    QTest::newRow("OK and Cancel, OK clicked") << "Sollen die Datensätze gespeichert werden" << 1 << "Sätze speichern"
                                               << "click:OK" << okCancel << "Sätze speichern" << 1;
    QTest::newRow("OK and Cancel, Abbrechen clicked") << "Frage" << 1 << "Sätze speichern"
                                                      << "click:Abbrechen" << okCancel << "Sätze speichern" << 2;
    QTest::newRow("OK and Cancel, Escape is Abbrechen") << "Frage" << 1 << ""
                                                        << "key:Escape" << okCancel << "Termika" << 2;
    QTest::newRow("Yes and No, Ja clicked") << "Frage" << 4 << "Löschung eines Datensatzes"
                                            << "click:Ja" << yesNo << "Löschung eines Datensatzes" << 6;
    QTest::newRow("Yes and No, Nein clicked") << "Frage" << 4 << ""
                                              << "click:Nein" << yesNo << "Termika" << 7;
    QTest::newRow("Yes and No, Escape is Nein") << "Frage" << 4 << ""
                                                << "key:Escape" << yesNo << "Termika" << 7;
}

void TestDialogs::realMessageBox()
{
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(QString, title);
    QFETCH(QString, action);
    QFETCH(QStringList, captions);
    QFETCH(QString, shownTitle);
    QFETCH(int, answer);

    Seen seen;
    // Has to be armed before showMessage(), which does not return until the box is answered; the
    // timer fires inside its event loop.
    answerWhenOpen(seen, action);
    const int got = rt::showMessage(text, buttons, title);
    QVERIFY(seen.found);
    QCOMPARE(seen.captions, captions);
    QCOMPARE(seen.title, shownTitle);
    QCOMPARE(seen.labelText, text);
    QCOMPARE(got, answer);
}

void TestDialogs::crLfShowsTwoLines()
{
    Seen seen;
    answerWhenOpen(seen, QStringLiteral("click:OK"));
    QCOMPARE(
        rt::showMessage(QStringLiteral("Datensatz gelöscht!") + QChar(13) + QChar(10) + QStringLiteral("Noch 3 Sätze"),
                        rt::OkButton),
        1);
    QVERIFY(seen.found);
    // The CR LF pair has to arrive as a single line feed, with no carriage return left in the
    // label.
    QCOMPARE(seen.labelText, QStringLiteral("Datensatz gelöscht!\nNoch 3 Sätze"));
    QVERIFY2(seen.labelHeight >= 2 * seen.lineHeight,
             qPrintable(QStringLiteral("label %1 px high, a line %2 px").arg(seen.labelHeight).arg(seen.lineHeight)));
}

void TestDialogs::longTextFitsTheScreen_data()
{
    QTest::addColumn<QString>("text");

    QString lines;
    for (int i = 1; i <= 2000; ++i)
        lines += QStringLiteral("Zeile %1\r\n").arg(i);
    // Without a space there is no place for wrapping at words, so the text can only be broken
    // inside its run of letters.
    QTest::newRow("32,000 letters without a space") << QString(32000, QLatin1Char('x'));
    // Also 32,000 characters, but with a place to break after every fifth.
    QTest::newRow("6,400 words") << QStringLiteral("Wort ").repeated(6400);
    QTest::newRow("2,000 short lines") << lines;
    // The first line alone has 15,022 characters, so the cut has to work within a line and not
    // only between lines.
    QTest::newRow("a long first line, then a second") << QStringLiteral("Datensatz zum Begriff ")
                                                             + QStringLiteral("Wort ").repeated(3000)
                                                             + QStringLiteral("\r\nEnde");
}

void TestDialogs::longTextFitsTheScreen()
{
    QFETCH(QString, text);

    Seen seen;
    answerWhenOpen(seen, QStringLiteral("key:Return"));
    QCOMPARE(rt::showMessage(text, rt::OkButton), 1);
    QVERIFY(seen.found);
    // The frame includes the window's decoration, and the available area leaves out what panels
    // reserve, so the whole window has to be within reach.
    QVERIFY2(seen.available.contains(seen.frame), qPrintable(QStringLiteral("box %1,%2 %3x%4 on %5x%6")
                                                                 .arg(seen.frame.x())
                                                                 .arg(seen.frame.y())
                                                                 .arg(seen.frame.width())
                                                                 .arg(seen.frame.height())
                                                                 .arg(seen.available.width())
                                                                 .arg(seen.available.height())));
    // Each of these texts is too long to show whole and must end in the ellipsis. The first two
    // hold no line break at all, so the ten or more counted below can only have been put in by
    // showMessage().
    QVERIFY2(seen.labelText.endsWith(QStringLiteral("…")), qPrintable(seen.labelText.right(40)));
    // Cut for the eye only: more than a line of it is shown, and a screen
    // reader gets it whole.
    QVERIFY(seen.labelText.count(QLatin1Char('\n')) >= 10);
    // Only the line ends may differ from the text passed in: each CR LF becomes one line feed. The
    // replacement works on a copy, as replace() changes its string in place.
    QCOMPARE(seen.accessibleText, QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

// Message boxes are widgets and need a QApplication, which this main creates before the tests run.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
