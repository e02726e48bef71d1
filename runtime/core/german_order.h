// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QString;

namespace rt {

// Mirrors QCollator for QLocale(German, Germany) at Qt's default settings.
// The list keeps its entries in this order: below zero when a sorts before
// b, zero when they are equal, above zero otherwise.
int germanCompare(const QString &a, const QString &b);

} // namespace rt
