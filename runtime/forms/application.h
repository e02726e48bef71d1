// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QFont;
class QLocale;

namespace rt {

class Form;

// Makes the locale the default and shows the toolkit's own texts (context
// menus, dialog buttons) in its language, whatever the desktop's language.
// Any application will do, one without a window system too.
void installTranslations(const QLocale &locale);

// The default window font: what a control without a font of its own shows,
// message boxes included. Set before the first window is built; set any
// later, the desktop's own face is loaded first for nothing.
void setDefaultFont(const QFont &font);

// Loads the start-up form and runs the event loop until it is unloaded.
// Returns the program's exit code.
int run(Form &startForm);

} // namespace rt
