// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The program itself, app/main.cpp compiled in with its entry point renamed,
// driven by a script as a user drives it, so that crash_states.py can record
// its file-system calls and start it again on every state a power cut could
// leave. Message boxes are answered through the dialog seam; everything else
// is the program's own code, start sequence included.
//
// Environment:
//   TERMIKA_CRASH_REPORT   file that gets one line per event (required)
//   TERMIKA_CRASH_STEPS    steps after the start, separated by ';':
//                            add <term>|<explanation>
//                            change <term>|<new explanation>
//                            delete <term>
//                            save      (ends the program, OK to the question)
//                            kill      (ends the process at once, as a kill
//                                      would: nothing of the end runs)
//                            foreign append | foreign replace
//                                      (another program writes begriffe.txt:
//                                      appends TERMIKA_CRASH_FOREIGN and
//                                      syncs, or replaces the file by a
//                                      synced file renamed over it)
//                            datadir <octal mode>
//                                      (the data directory's mode changes)
//                            wait <ms> (the event loop runs on: the lock
//                                      line's refreshes)
//                          none: the run stops right after its start, as if
//                          it were killed there
//   TERMIKA_CRASH_RESTORE  yes | no, the answer to the restore question
//   TERMIKA_CRASH_FOREIGN  the other program's bytes, percent-encoded
//
// Report lines (texts percent-encoded):
//   box <text>             a message box, when it is shown
//   table <records>        the window's table, after a box that tells of a
//                          committed change and once the start is done;
//                          records as <term>|<explanation>, joined by '/'
//   step <step>            before a step begins
//   started                the window is up, its file loaded
//   closed <exit code>     the program ended by itself
// Written unbuffered, so that each line lies in the recorded calls at the
// moment it happened.

#include "command_button.h"
#include "dialogs.h"
#include "frm_termika.h"
#include "list_box.h"
#include "option_array.h"
#include "text_box.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int termika_main(int argc, char *argv[]);

namespace {

int reportFd = -1;

void report(const QByteArray &line)
{
    const QByteArray bytes = line + '\n';
    if (::write(reportFd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        std::_Exit(90);
}

QByteArray encoded(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

frmTermika *form()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<frmTermika *>(w))
            return f;
    }
    return nullptr;
}

void reportTable()
{
    const frmTermika *f = form();
    if (!f)
        return;
    QStringList records;
    for (rt::Integer k = 1; k <= f->tabelle.anzahl; k += 1)
        records << f->tabelle.daten(k).begriff.text() + QLatin1Char('|') + f->tabelle.daten(k).erklaerung.text();
    report("table " + encoded(records.join(QLatin1Char('/'))));
}

class Answers : public rt::DialogHook
{
public:
    int messageBox(const QString &text, int buttons, const QString &) override
    {
        report("box " + encoded(text));
        if (text.endsWith(QStringLiteral(" wurde übernommen!")) || text.endsWith(QStringLiteral(" wurde gelöscht!")))
            reportTable();
        if (buttons == rt::YesNoButtons && text.contains(QLatin1String("wiederhergestellt")))
            return qEnvironmentVariable("TERMIKA_CRASH_RESTORE") == QLatin1String("no") ? rt::AnswerNo : rt::AnswerYes;
        if (buttons == rt::YesNoButtons)
            return rt::AnswerYes;
        return rt::AnswerOk;
    }
    void beep() override {}
};

Answers answers;

void doubleClickEntry(frmTermika &f, const QString &term)
{
    rt::ListBox *list = f.lstBegriffe;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().trimmed() != term)
            continue;
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    report("box " + encoded(QStringLiteral("<no entry %1>").arg(term)));
    std::_Exit(91);
}

void clickOption(frmTermika &f, int index)
{
    QRadioButton *button = f.optAuswahl->button(index);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void replaceText(QWidget *box, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(box);
    edit->setFocus();
    edit->end(false);
    while (!edit->text().isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    typeKeys(edit, text);
}

void writeAllOrDie(int fd, const QByteArray &bytes)
{
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0)
        std::_Exit(93);
}

// Another program's change of the file, in one of two ways, each made
// durable by that program: its own cut write is not the program's to mend.
void foreignWrite(const QString &how)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(qgetenv("TERMIKA_CRASH_FOREIGN"));
    if (how == QLatin1String("append")) {
        const int fd = ::open("begriffe.txt", O_WRONLY | O_APPEND | O_CLOEXEC);
        writeAllOrDie(fd, bytes);
        ::close(fd);
        return;
    }
    const int fd = ::open("begriffe.txt.fremd", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    writeAllOrDie(fd, bytes);
    ::close(fd);
    if (::rename("begriffe.txt.fremd", "begriffe.txt") != 0)
        std::_Exit(94);
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
}

void runStep(frmTermika &f, const QString &step)
{
    report("step " + encoded(step));
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString rest = step.section(QLatin1Char(' '), 1);
    const QString term = rest.section(QLatin1Char('|'), 0, 0);
    const QString text = rest.section(QLatin1Char('|'), 1);
    if (verb == QLatin1String("kill")) {
        std::_Exit(9);
    } else if (verb == QLatin1String("foreign")) {
        foreignWrite(rest);
        return;
    } else if (verb == QLatin1String("wait")) {
        QTest::qWait(rest.toInt());
        return;
    } else if (verb == QLatin1String("datadir")) {
        if (::chmod(".", mode_t(rest.toUInt(nullptr, 8))) != 0)
            std::_Exit(95);
        return;
    } else if (verb == QLatin1String("add")) {
        if (!f.optAuswahl->value(0))
            clickOption(f, 0);
        typeKeys(f.txtBegriff, term);
        typeKeys(f.txtErklaerung, text);
    } else if (verb == QLatin1String("change")) {
        clickOption(f, 1);
        doubleClickEntry(f, term);
        replaceText(f.txtErklaerung, text);
    } else if (verb == QLatin1String("delete")) {
        clickOption(f, 2);
        doubleClickEntry(f, term);
    }
    QTest::mouseClick(f.cmdEnde, Qt::LeftButton);
}

// Waits in the event loop for the window to be up, then plays the steps.
void drive()
{
    frmTermika *f = form();
    if (!f || !(f->isActivated() || f->isUnloaded())) {
        QTimer::singleShot(5, drive);
        return;
    }
    if (f->isUnloaded())
        return;
    report("started");
    reportTable();
    const QString steps = qEnvironmentVariable("TERMIKA_CRASH_STEPS");
    if (steps.isEmpty())
        std::_Exit(0);
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (f->isUnloaded())
            break;
        runStep(*f, step.trimmed());
    }
}

void startDriving()
{
    rt::setDialogHook(&answers);
    QTimer::singleShot(0, drive);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)

int main(int argc, char *argv[])
{
    const QByteArray path = qgetenv("TERMIKA_CRASH_REPORT");
    reportFd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (reportFd < 0) {
        std::perror("TERMIKA_CRASH_REPORT");
        return 92;
    }
    const int code = termika_main(argc, argv);
    report("closed " + QByteArray::number(code));
    return code;
}
