// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QDBusMessage;
class QPalette;
class QVariant;
class QString;

namespace desktop {

// The program's palette when the desktop prefers a dark style: light text on
// dark grounds, with disabled text still well readable (at least 4.5:1
// against every ground it is drawn on).
QPalette darkPalette();

// The program's palette when the desktop asks for high contrast: black on
// white, or white on black where it also prefers a dark style; disabled text
// a grey that still has 7:1.
QPalette highContrastPalette(bool dark);

// Follows the desktop's colour preferences where the toolkit does not: the
// settings portal's org.freedesktop.appearance color-scheme and contrast,
// and GNOME's own high-contrast switch (org.gnome.desktop.a11y.interface,
// which GNOME's portal hands out where it has no contrast key), are asked
// for in one call and watched for changes while this lives. High contrast
// gives highContrastPalette(), "prefer dark" alone darkPalette(), anything
// else the toolkit's own palette. A portal that is not running is not
// started for it.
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
    enum class Look { Toolkit, Dark, HighContrast, HighContrastDark };

    // Takes one setting the portal told; false for one that is not ours.
    bool take(const QString &group, const QString &key, const QVariant &value);
    void apply();

    uint m_scheme = 0;
    bool m_contrast = false;
    bool m_gnomeHighContrast = false;
    Look m_shown = Look::Toolkit;
};

} // namespace desktop
