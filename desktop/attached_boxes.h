// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace desktop {

// Makes every modal window of the program with a transient parent (the
// message boxes) a modal dialog of that parent for GNOME's compositor as
// well, which then centres it over the parent and keeps it there, as KWin
// and the X11 window managers do for any box with a parent. Under Wayland
// the core protocol cannot say so: GNOME's compositor learns it from its
// own shell protocol, which the toolkit does not speak. Elsewhere nothing
// changes.
void attachBoxesToTheirWindow();

} // namespace desktop
