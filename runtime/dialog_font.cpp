// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialog_font.h"

#include <QApplication>
#include <QFont>

namespace rt {

QFont dialogFont(int points)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    font.setWeight(QFont::Normal);
    return font;
}

void installDialogFont()
{
    // Set before the first widget exists, so that the desktop's own default
    // face is never loaded beside the dialog face.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QApplication::setFont(dialogFont(8));
}

} // namespace rt
