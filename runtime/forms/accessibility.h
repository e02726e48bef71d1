// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace rt {

// How screen readers see the program's windows and controls where the
// toolkit's own view falls short: a window is a frame, the options are named
// by the frame they lie in, and the list's entries can be loaded. Installed
// once, before the first window.
void installAccessibility();

} // namespace rt
