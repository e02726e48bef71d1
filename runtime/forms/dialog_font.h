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

} // namespace rt
