// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "event.h"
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
    void endsTheRun_data();
    void endsTheRun();
};

void TestUnhandledError::endsTheRun_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");

    const QString head = QStringLiteral("Termika muss beendet werden, Fehler Nr. %1\r\n");
    QTest::newRow("overflow") << 6
                              << head.arg(6)
                                     + "Eine Zahl ist über den Bereich hinausgewachsen, den das Programm für sie hat.";
    QTest::newRow("record number out of range")
        << 9 << head.arg(9) + "Das Programm hat einen Eintrag außerhalb seiner Tabelle (1 bis 50) angesprochen.";
    QTest::newRow("file not found") << 53 << head.arg(53) + "Die Datei ist nicht vorhanden.";
    QTest::newRow("input past end of file")
        << 62 << head.arg(62) + "Die Datei endet, bevor alles gelesen ist, was in ihr stehen müsste.";
    QTest::newRow("disk not ready") << 71 << head.arg(71) + "Der Datenträger ist nicht bereit.";
    QTest::newRow("list entry that is not there")
        << 381 << head.arg(381) + "Das Programm hat einen Eintrag der Liste angesprochen, den es nicht gibt.";
    QTest::newRow("number without a text of its own")
        << 1000 << head.arg(1000) + "Das Programm ist auf einen Fehler gestoßen, den es nicht kennt.";
}

void TestUnhandledError::endsTheRun()
{
    QFETCH(int, number);
    QFETCH(QString, message);

    ScriptedDialogs dialogs;
    rt::Form window;
    window.show();
    rt::setExitCode(0);
    bool after = false;
    rt::runEvent([number, &after] {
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
