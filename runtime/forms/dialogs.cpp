// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs.h"

#include "form.h"
#include "message_box.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <utility>
#include <vector>

namespace rt {

namespace {

DialogHook *g_hook = nullptr;
QString g_applicationTitle;

// A box belongs to the program's window, for the desktop as well: it is the
// box's transient parent, so that the compositor places the box over it and
// raises both together. A box that another box opens belongs to that one.
// Before the window is shown (the second start's message) there is none, and
// the box stands alone in the middle of the screen.
QWidget *dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (qobject_cast<Form *>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

// A box is centred over its parent, so the parent must stand where the
// desktop put it. Right after the window is first shown, the window manager
// may not have placed it yet; the box then waits for that, briefly and
// without taking the user's input, which belongs to the box. Exposed, the
// parent has also painted its first frame, so that a Wayland compositor
// knows it as mapped when the box names it as its parent.
void waitUntilPlaced(QWidget *parent)
{
    QWindow *const window = parent ? parent->windowHandle() : nullptr;
    if (!window || window->isExposed() || parent->isMinimized())
        return;
    const QDeadlineTimer deadline(1000);
    QTimer wakeUp;
    wakeUp.start(20);
    while (!window->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

int showMessageBox(const QString &text, int buttons, const QString &title)
{
    QWidget *const parent = dialogParent();
    waitUntilPlaced(parent);
    MessageBox box(parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(title);
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.setMessage(shown);

    std::vector<std::pair<QPushButton *, int>> answers;
    auto add = [&](const QString &caption, QMessageBox::ButtonRole role, int answer) {
        QPushButton *button = box.addButton(caption, role);
        answers.emplace_back(button, answer);
        return button;
    };
    switch (buttons) {
    case OkCancelButtons: {
        QPushButton *ok = add(QStringLiteral("OK"), QMessageBox::AcceptRole, AnswerOk);
        box.setEscapeButton(add(QStringLiteral("Abbrechen"), QMessageBox::RejectRole, AnswerCancel));
        box.setDefaultButton(ok);
        break;
    }
    case YesNoButtons:
        box.setDefaultButton(add(QStringLiteral("Ja"), QMessageBox::YesRole, AnswerYes));
        box.setEscapeButton(add(QStringLiteral("Nein"), QMessageBox::NoRole, AnswerNo));
        break;
    default: {
        QPushButton *ok = add(QStringLiteral("OK"), QMessageBox::AcceptRole, AnswerOk);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        break;
    }
    }

    box.exec();
    // Without a window manager nobody hands the focus back when the box
    // closes, and the window's access keys would be dead until a click.
    if (parent && parent->isVisible())
        parent->activateWindow();
    for (const auto &[button, answer] : answers) {
        if (box.clickedButton() == button)
            return answer;
    }
    return answers.back().second;
}

} // namespace

QString applicationTitle()
{
    return g_applicationTitle;
}

void setApplicationTitle(const QString &title)
{
    g_applicationTitle = title;
}

int showMessage(const QString &text, int buttons, const QString &title)
{
    const QString shownTitle = title.isEmpty() ? applicationTitle() : title;
    if (g_hook)
        return g_hook->messageBox(text, buttons, shownTitle);
    return showMessageBox(text, buttons, shownTitle);
}

void beep()
{
    if (g_hook)
        g_hook->beep();
    else
        QApplication::beep();
}

void setDialogHook(DialogHook *hook)
{
    g_hook = hook;
}

} // namespace rt
