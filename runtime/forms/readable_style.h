// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QColor;
class QPalette;
class QStyle;

namespace rt {

// The WCAG 2.1 contrast ratio of two colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// The desktop's palette with every text readable on its background (4.5:1):
// a disabled text that is fainter is brought toward the enabled one, only as
// far as needed, so that it still looks disabled; a selection whose
// background is too close to its text is deepened.
QPalette readablePalette(const QPalette &desktop);

// The controls' style: the application style with frames and option circles
// drawn at least 3:1 against the window. Null where the application style is
// not the default one, whose drawing it knows; a null style is the
// application's.
QStyle *readableStyle();

} // namespace rt
