// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "save_child.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// Runs one child process and turns its report file into the object's results. The inputs set
// beforehand travel to the child as environment variables, with the shim preloaded only when fault
// has entries. A return of true says that the child ended within two minutes, not that it
// succeeded, so callers look at crashed, exitCode and report too. On false those fields keep the
// values they had before the call.
bool SaveChild::run(const QString &dataDir)
{
    QTemporaryDir reportDir;
    if (!reportDir.isValid())
        return false;
    const QString reportPath = reportDir.filePath(QStringLiteral("report.txt"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TERMIKA_SAVE_DIR"), dataDir);
    env.insert(QStringLiteral("TERMIKA_SAVE_REPORT"), reportPath);
    // The child's own temporary directory goes inside this one: a child that
    // ends through the program's exit, or is killed, cannot remove it.
    env.insert(QStringLiteral("TMPDIR"), reportDir.path());
    env.insert(QStringLiteral("TERMIKA_SAVE_ATTEMPTS"), QString::number(attempts));
    env.insert(QStringLiteral("TERMIKA_SAVE_TERM"), term);
    env.insert(QStringLiteral("TERMIKA_SAVE_TEXT"), text);
    if (!fault.isEmpty()) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TERMIKA_FAULT_SHIM));
        // Under AddressSanitizer the shim comes before its runtime; that is
        // intended here.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        // Options already set are kept in front: "detect_leaks=0" becomes
        // "detect_leaks=0:verify_asan_link_order=0".
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
        for (auto it = fault.cbegin(); it != fault.cend(); ++it)
            env.insert(it.key(), it.value());
    }

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(TERMIKA_SAVE_RUN), {});
    // A failed start also ends the wait with false. After the kill, the second wait lets the
    // process go before its report directory is removed.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    output = child.readAll();
    crashed = child.exitStatus() == QProcess::CrashExit;
    exitCode = child.exitCode();

    // A child killed before it reported leaves this list empty, and the run still returns true.
    report.clear();
    QFile file(reportPath);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The cut is at the first space only, so the padding inside list entries stays in the
            // value.
            const qsizetype space = line.indexOf(' ');
            const QByteArray key = line.left(space);
            const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
            // Each attempt line opens a new entry that the following lines fill; lines before the
            // first one are dropped, as last() needs an entry.
            if (key == "attempt")
                report.append(Attempt());
            else if (report.isEmpty())
                continue;
            else if (key == "shown")
                report.last().shown.append(QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
            else if (key == "unloaded")
                report.last().unloaded = value == "1";
            else if (key == "visible")
                report.last().visible = value == "1";
            else if (key == "list")
                report.last().list = value.isEmpty() ? QStringList() : QString::fromUtf8(value).split(QLatin1Char('|'));
            else if (key == "file")
                report.last().file = QByteArray::fromHex(value);
        }
    }
    return true;
}
