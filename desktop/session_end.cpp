// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session_end.h"

#include "form.h"

#include <QApplication>
#include <QSessionManager>

namespace desktop {

void askBeforeSessionEnds(rt::Form &window)
{
    // A box already open holds the question for itself; the session manager
    // then waits or ends the program as it would any other.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager &manager) {
        if (window.isUnloaded() || QApplication::activeModalWidget() || !manager.allowsInteraction())
            return;
        window.close();
        manager.release();
        if (!window.isUnloaded())
            manager.cancel();
    });
}

} // namespace desktop
