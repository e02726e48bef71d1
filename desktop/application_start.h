// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

class QApplication;
class QString;

namespace desktop {

// The status of a run that found no display to show its window on.
constexpr int ExitNoDisplay = 2;

// Builds the application on the desktop's display. Where there is none (no
// graphical session, or one that cannot be reached), says noDisplay on
// standard error and ends the process with ExitNoDisplay, in place of the
// toolkit's abort and its advice to reinstall.
std::unique_ptr<QApplication> openApplication(int &argc, char **argv, const QString &noDisplay);

// The startup id the launcher gave this start (DESKTOP_STARTUP_ID), kept by
// openApplication: the toolkit takes it out of the environment as it
// connects to an X11 display.
QString launcherStartupId();

} // namespace desktop
