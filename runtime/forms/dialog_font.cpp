// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialog_font.h"

#include <QFont>
#include <QStringList>

namespace rt {

// Qt tries the families in the order listed; the style hint steers its choice towards a sans-serif
// face when none of them matches.
QFont dialogFont(int points)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace rt
