// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

namespace rt {

// Runs an event procedure that the toolkit set off. Nested runs, started by
// the program's own Text and Value writes, are plain calls and never pass
// through here, so a run-time error travels up to the outermost procedure.
// An error that no procedure handled ends the program here, after the
// runtime's own message.
void runEvent(const std::function<void()> &procedure);

// The exit code of the program: 0, or the number of the run-time error that
// ended it.
int exitCode();
// For a run that a procedure ends on an error it handled itself.
void setExitCode(int code);

} // namespace rt
