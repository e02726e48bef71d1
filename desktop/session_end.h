// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace rt {
class Form;
}

namespace desktop {

// A session that ends asks first, as closing the window does, where the
// session manager lets the program ask; otherwise the copy of the unsaved
// changes is what is left of them.
void askBeforeSessionEnds(rt::Form &window);

} // namespace desktop
