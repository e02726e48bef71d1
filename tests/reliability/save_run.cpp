// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The save path in a process of its own, so that a test can run it under
// the fault shim or kill it part-way. It starts the window in the directory
// named by TERMIKA_SAVE_DIR (begriffe.txt must be there), adds the record
// TERMIKA_SAVE_TERM / TERMIKA_SAVE_TEXT, and ends the program with OK to the
// save question, up to TERMIKA_SAVE_ATTEMPTS times while the window stays.
// After each attempt it appends what the user saw to TERMIKA_SAVE_REPORT:
//   attempt <n>
//   shown <text>            one line per message box, percent-encoded, as
//                           a message may have lines of its own
//   unloaded <0|1>
//   visible <0|1>
//   list <entry>|<entry>|...
//   file <hex of begriffe.txt>

#include "window_fixture.h"

#include "command_button.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

class SaveRun : public QObject
{
    Q_OBJECT

private slots:
    // The program's own files carry the name the program gives itself.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("termika")); }
    void endWithSave();
};

void SaveRun::endWithSave()
{
    const QString dataDir = qEnvironmentVariable("TERMIKA_SAVE_DIR");
    QVERIFY2(!dataDir.isEmpty(), "TERMIKA_SAVE_DIR is not set");
    QFile report(qEnvironmentVariable("TERMIKA_SAVE_REPORT"));
    QVERIFY2(report.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered), "no report file");
    const int attempts =
        qEnvironmentVariableIsSet("TERMIKA_SAVE_ATTEMPTS") ? qEnvironmentVariableIntValue("TERMIKA_SAVE_ATTEMPTS") : 1;

    WindowFixture f;
    QVERIFY(QDir::setCurrent(dataDir));
    f.start(std::nullopt);
    QVERIFY(!f.w().isUnloaded());
    QCOMPARE(f.dialogs.texts(), QStringList());
    f.addEntry(qEnvironmentVariable("TERMIKA_SAVE_TERM"), qEnvironmentVariable("TERMIKA_SAVE_TEXT"));
    QCOMPARE(f.dialogs.shown.size(), 1);

    for (int attempt = 1; attempt <= attempts && !f.w().isUnloaded(); ++attempt) {
        f.dialogs.clear();
        f.dialogs.answer({rt::AnswerOk});
        f.click(f.w().cmdEnde);
        QByteArray lines = "attempt " + QByteArray::number(attempt) + '\n';
        for (const QString &text : f.dialogs.texts())
            lines += "shown " + text.toUtf8().toPercentEncoding() + '\n';
        lines += "unloaded " + QByteArray::number(f.w().isUnloaded()) + '\n';
        lines += "visible " + QByteArray::number(f.w().isVisible()) + '\n';
        lines += "list " + f.listTexts().join(QLatin1Char('|')).toUtf8() + '\n';
        QFile data(QStringLiteral("begriffe.txt"));
        QVERIFY(data.open(QIODevice::ReadOnly));
        lines += "file " + data.readAll().toHex() + '\n';
        QCOMPARE(report.write(lines), lines.size());
    }
}

QTEST_MAIN(SaveRun)
#include "save_run.moc"
