// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QDBusMessage;
class QPalette;

namespace desktop {

// The program's palette when the desktop prefers a dark style: light text on
// dark grounds, with disabled text still well readable (at least 4.5:1
// against every ground it is drawn on).
QPalette darkPalette();

// Follows the desktop's colour-scheme preference where the toolkit does
// not: the settings portal's org.freedesktop.appearance color-scheme is
// asked for once and watched for changes while this lives; "prefer dark"
// gives the program darkPalette(), anything else the toolkit's own palette.
// A portal that is not running is not started for it.
class ColourScheme : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks the portal, in the bus's own thread (BusThread); the palette
    // follows in the program's thread.
    void readFromBus();

private Q_SLOTS:
    void settingChanged(const QDBusMessage &change);

private:
    void apply(uint scheme);

    bool m_dark = false;
};

} // namespace desktop
