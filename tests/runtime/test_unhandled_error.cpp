// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "event.h"
#include "expected_texts.h"
#include "form.h"
#include "runtime_error.h"
#include "scripted_dialogs.h"

#include <QTest>

// A run-time error that no procedure handles ends the program: one message
// that says what happened, the error's number as the exit status, every
// window unloaded.
class TestUnhandledError : public QObject
{
    Q_OBJECT

private slots:
    // Rows give an error number and the whole message box text expected for it.
    void endsTheRun_data();
    void endsTheRun();
};

void TestUnhandledError::endsTheRun_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");

    // QString::arg fills the lowest-numbered place marker first, so the number goes in before the
    // text.
    const auto message = [](int number, const QString &text) { return texts::unhandledError.arg(number).arg(text); };
    QTest::newRow("overflow") << 6 << message(6, texts::errorText6);
    QTest::newRow("record number out of range") << 9 << message(9, texts::errorText9);
    QTest::newRow("file not found") << 53 << message(53, texts::errorText53);
    QTest::newRow("input past end of file") << 62 << message(62, texts::errorText62);
    QTest::newRow("disk not ready") << 71 << message(71, texts::errorText71);
    QTest::newRow("list entry that is not there") << 381 << message(381, texts::errorText381);
    // 1000 stands for the numbers that have no text: the message falls back on the common one but
    // still names 1000, and the exit code is 1000 too.
    QTest::newRow("number without a text of its own") << 1000 << message(1000, texts::errorTextOther);
}

void TestUnhandledError::endsTheRun()
{
    QFETCH(int, number);
    QFETCH(QString, message);

    ScriptedDialogs dialogs;
    rt::Form window;
    window.show();
    // The exit code is shared by the whole process and still holds the number of the row before,
    // so each row starts again from 0.
    rt::setExitCode(0);
    bool after = false;
    rt::runEvent([number, &after] {
        // raiseError must not return here: were the next statement reached, after would be true
        // and the check below would fail. runEvent does return, which lets the checks run.
        rt::raiseError(number);
        after = true;
    });

    QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>{box(message, rt::OkButton, QString())});
    QVERIFY(!after);
    QCOMPARE(rt::exitCode(), number);
    QVERIFY(window.isUnloaded());
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestUnhandledError)
#include "test_unhandled_error.moc"
