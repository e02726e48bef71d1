// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "application_start.h"

#include <QApplication>

#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace desktop {

namespace {

// What the toolkit says while it looks for the display. Kept back until it
// is clear whether there is one: without any, its English lines would only
// bury the program's own.
struct HeldMessage
{
    QtMsgType type;
    // The toolkit's own literals, which outlive the start.
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};

struct StartMessages
{
    std::mutex mutex;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
    QByteArray noDisplay;
    bool displayNamed = false;
};

StartMessages *g_start = nullptr;
QString g_startupId;

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const std::lock_guard<std::mutex> lock(g_start->mutex);
    if (type != QtFatalMsg) {
        g_start->held.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // The only fatal message of the start is the one that no display was
    // found; nothing has been built that would need an orderly end.
    std::fputs(g_start->noDisplay.constData(), stderr);
    std::fputc('\n', stderr);
    if (g_start->displayNamed) {
        // The session named a display that could not be reached; the toolkit's
        // lines say why.
        for (const HeldMessage &held : g_start->held)
            std::fprintf(stderr, "%s\n", held.text.toLocal8Bit().constData());
    }
    std::fflush(stderr);
    ::_exit(ExitNoDisplay);
}

bool named(const char *variable)
{
    return !qEnvironmentVariableIsEmpty(variable);
}

} // namespace

std::unique_ptr<QApplication> openApplication(int &argc, char **argv, const QString &noDisplay)
{
    g_startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    StartMessages start;
    start.noDisplay = noDisplay.toLocal8Bit();
    start.displayNamed = named("DISPLAY") || named("WAYLAND_DISPLAY") || named("QT_QPA_PLATFORM");
    g_start = &start;
    start.previous = qInstallMessageHandler(holdStartMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(start.previous);
    g_start = nullptr;
    for (const HeldMessage &held : start.held)
        qt_message_output(held.type, QMessageLogContext(held.file, held.line, held.function, held.category), held.text);
    return app;
}

QString launcherStartupId()
{
    return g_startupId;
}

} // namespace desktop
