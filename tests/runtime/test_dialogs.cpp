// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// What the user saw in the box that was open, and how the test answered it.
struct Seen
{
    bool found = false;
    QString title;
    QStringList captions;
    QString labelText;
    int labelHeight = 0;
    int lineHeight = 0;
};

QMessageBox *openBox()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Looks for the open box from a timer while msgBox() waits in its modal
// loop, notes what it shows and answers it with a click or a key.
void answerWhenOpen(Seen &seen, const QString &action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, action] {
        QMessageBox *box = openBox();
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        seen.found = true;
        seen.title = box->windowTitle();
        const auto buttons = box->buttons();
        for (QAbstractButton *b : buttons)
            seen.captions << b->text();
        std::sort(seen.captions.begin(), seen.captions.end());
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelText = label->text();
            seen.labelHeight = label->sizeHint().height();
            seen.lineHeight = label->fontMetrics().height();
        }
        if (action.startsWith(QLatin1String("key:"))) {
            const Qt::Key key = action == QLatin1String("key:Escape") ? Qt::Key_Escape : Qt::Key_Return;
            QTest::keyClick(box, key);
            return;
        }
        const QString caption = action.mid(int(qstrlen("click:")));
        for (QAbstractButton *b : buttons) {
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        qWarning("no button %s", qPrintable(caption));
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

    const QStringList ok{"OK"};
    const QStringList okCancel{"Abbrechen", "OK"};
    const QStringList yesNo{"Ja", "Nein"};
    QTest::newRow("OK only, application title") << "Hallo" << 0 << ""
                                                << "click:OK" << ok << "Termika" << 1;
    QTest::newRow("OK only, Return") << "Hallo" << 0 << ""
                                     << "key:Return" << ok << "Termika" << 1;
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
    answerWhenOpen(seen, action);
    const int got = rt::msgBox(text, buttons, title);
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
    QCOMPARE(rt::msgBox(QStringLiteral("Datensatz gelöscht!") + QChar(13) + QChar(10) + QStringLiteral("Noch 3 Sätze"),
                        rt::OkOnly),
             1);
    QVERIFY(seen.found);
    QCOMPARE(seen.labelText, QStringLiteral("Datensatz gelöscht!\nNoch 3 Sätze"));
    QVERIFY2(seen.labelHeight >= 2 * seen.lineHeight,
             qPrintable(QStringLiteral("label %1 px high, a line %2 px").arg(seen.labelHeight).arg(seen.lineHeight)));
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
