// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QApplication;

namespace rt {

class Form;

// Makes the toolkit's own texts (context menus, dialog buttons) German,
// whatever the desktop's language.
void installGermanTranslations(QApplication &app);

// Loads the start-up form and runs the event loop until it is unloaded.
// Returns the program's exit code.
int run(Form &startForm);

} // namespace rt
