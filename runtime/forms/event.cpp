// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "event.h"

#include "dialogs.h"
#include "form.h"
#include "runtime_error.h"

namespace rt {

namespace {
// Guards event procedures and holds the exit code that run() reads after the loop. A RuntimeError
// leaving a procedure is shown, stored as that code and answered by unloading every form.
int g_exitCode = 0;
}

void runEvent(const std::function<void()> &procedure)
{
    try {
        // Other exception types pass through to the caller.
        procedure();
    } catch (const RuntimeError &e) {
        showMessage(QStringLiteral("Termika muss beendet werden, Fehler Nr. %1\r\n%2")
                        .arg(QString::number(e.number()), errorDescription(e.number())));
        g_exitCode = e.number();
        Form::unloadAll();
    }
}

int exitCode()
{
    return g_exitCode;
}

void setExitCode(int code)
{
    g_exitCode = code;
}

} // namespace rt
