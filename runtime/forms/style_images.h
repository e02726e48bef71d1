// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace rt {

// Reads the images the application style draws the window's controls from
// into the toolkit's pixmap cache, without loading the image format
// plugins. Done once, before the first window is painted.
void preloadStyleImages();

} // namespace rt
