// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QFont;

namespace rt {

// The sans-serif dialog face at the given size. Liberation Sans is metric-
// compatible with the classic dialog face and is installed with the
// program; the system's sans-serif stands in without it.
QFont dialogFont(int points);

// Makes the dialog face at 8 points the program's default window font:
// what a control without a font of its own shows, message boxes included.
// Done once, before the first window exists.
void installDialogFont();

} // namespace rt
