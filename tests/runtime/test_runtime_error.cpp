// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs.h"
#include "event.h"
#include "expected_texts.h"
#include "runtime_error.h"

#include <QSet>
#include <QTest>

#include <cerrno>

// Follows a runtime error from the raise to what the user sees: the exception carries a number,
// errno values are translated to such numbers, and an error that nothing handles inside an event
// becomes a message box and an exit status.
class TestRuntimeError : public QObject
{
    Q_OBJECT

private slots:
    // The boxes carry the program's title, as the program sets it.
    void initTestCase() { rt::setApplicationTitle(QStringLiteral("Termika")); }
    void raiseCarriesNumber();
    void mapping_data();
    void mapping();
    void unhandledErrorShowsItsText_data();
    void unhandledErrorShowsItsText();
    void everyNumberHasATextOfItsOwn();
};

void TestRuntimeError::raiseCarriesNumber()
{
    try {
        rt::raiseError(62);
        // QFAIL records the failure and returns, so a raiseError that came back normally cannot
        // pass.
        QFAIL("no error raised");
    } catch (const rt::RuntimeError &e) {
        QCOMPARE(e.number(), 62);
    }
}

void TestRuntimeError::mapping_data()
{
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("number");

    QTest::newRow("no such file") << ENOENT << 53;
    QTest::newRow("permission denied") << EACCES << 70;
    QTest::newRow("read-only file system") << EROFS << 70;
    // Several system errors share a number: a full disk, an exceeded quota and a file over the
    // size limit give 61, just as EACCES and EROFS both give 70. A number therefore does not lead
    // back to one errno value.
    QTest::newRow("no space left") << ENOSPC << 61;
    QTest::newRow("quota exceeded") << EDQUOT << 61;
    QTest::newRow("file too large") << EFBIG << 61;
    QTest::newRow("no medium") << ENOMEDIUM << 71;
    QTest::newRow("no such device") << ENXIO << 71;
    QTest::newRow("is a directory") << EISDIR << 75;
    QTest::newRow("not a directory") << ENOTDIR << 76;
    QTest::newRow("input/output error") << EIO << 57;
}

void TestRuntimeError::mapping()
{
    QFETCH(int, errnoValue);
    QFETCH(int, number);
    QCOMPARE(rt::errorFromErrno(errnoValue), number);
}

void TestRuntimeError::unhandledErrorShowsItsText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    const std::pair<int, QString> numbers[] = {{rt::err::Overflow, texts::errorText6},
                                               {rt::err::SubscriptOutOfRange, texts::errorText9},
                                               {rt::err::FileNotFound, texts::errorText53},
                                               {rt::err::DeviceIoError, texts::errorText57},
                                               {rt::err::DiskFull, texts::errorText61},
                                               {rt::err::InputPastEndOfFile, texts::errorText62},
                                               {rt::err::PermissionDenied, texts::errorText70},
                                               {rt::err::DiskNotReady, texts::errorText71},
                                               {rt::err::PathFileAccessError, texts::errorText75},
                                               {rt::err::PathNotFound, texts::errorText76},
                                               {rt::err::InvalidPropertyValue, texts::errorText380},
                                               {rt::err::InvalidPropertyArrayIndex, texts::errorText381},
                                               // A number the runtime has no text of its own for.
                                               {5, texts::errorTextOther}};
    for (const auto &[number, text] : numbers)
        QTest::addRow("%d", number) << number << text;
}

void TestRuntimeError::unhandledErrorShowsItsText()
{
    // An error no procedure handled: the user reads its number and text,
    // and the number is the program's exit status.
    QFETCH(int, number);
    QFETCH(QString, text);

    // Has to exist before runEvent: the error's box appears during that call, and the compare
    // below reads it from the shown list.
    ScriptedDialogs dialogs;
    // The exit code is state of the runtime that outlives a row. Starting from 0 makes sure that
    // the number read below was set by this event.
    rt::setExitCode(0);
    // The exception must not leave runEvent; if it escaped, the compares below would not run.
    rt::runEvent([number] { rt::raiseError(number); });
    // The list must hold exactly one box. The first arg call fills the lowest-numbered place
    // marker with the number and the second fills the next with the text, so swapping the calls
    // would swap the two in the message.
    QCOMPARE(dialogs.shown, QList<ScriptedDialogs::Shown>({box(texts::unhandledError.arg(number).arg(text))}));
    QCOMPARE(rt::exitCode(), number);
    rt::setExitCode(0);
}

void TestRuntimeError::everyNumberHasATextOfItsOwn()
{
    // This list is kept by hand beside the table above; a new error constant has to be added to
    // both to be covered by both tests.
    const int numbers[] = {rt::err::Overflow,
                           rt::err::SubscriptOutOfRange,
                           rt::err::FileNotFound,
                           rt::err::DeviceIoError,
                           rt::err::DiskFull,
                           rt::err::InputPastEndOfFile,
                           rt::err::PermissionDenied,
                           rt::err::DiskNotReady,
                           rt::err::PathFileAccessError,
                           rt::err::PathNotFound,
                           rt::err::InvalidPropertyValue,
                           rt::err::InvalidPropertyArrayIndex};
    QSet<QString> seen;
    for (int number : numbers) {
        const QString text = rt::errorDescription(number);
        // Number 0 yields the general text to compare against, so a number that merely falls back
        // to it fails. The set catches two numbers that share a text, at the later of the two.
        QVERIFY2(text != rt::errorDescription(0), qPrintable(QString::number(number)));
        QVERIFY2(!seen.contains(text), qPrintable(text));
        seen.insert(text);
    }
}

QTEST_MAIN(TestRuntimeError)
#include "test_runtime_error.moc"
