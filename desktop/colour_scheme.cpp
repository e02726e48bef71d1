// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "colour_scheme.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>
#include <QStyle>

namespace desktop {

namespace {

// Turns the desktop's colour and contrast settings into the application's palette. readFromBus
// runs on the bus's thread: it subscribes to changes, asks for the present values and queues the
// answer to this object's thread. There take sorts each value into a member and apply picks one of
// four looks from them; a later change comes in through settingChanged and goes the same way. The
// members are touched only on that side, so they need no lock.
const char *const Portal = "org.freedesktop.portal.Desktop";
const char *const PortalPath = "/org/freedesktop/portal/desktop";
const char *const Settings = "org.freedesktop.portal.Settings";
const char *const Appearance = "org.freedesktop.appearance";
const char *const ColourSchemeKey = "color-scheme";
const char *const ContrastKey = "contrast";
// GNOME keeps high contrast in its own settings, which its portal hands out
// under their own name.
const char *const GnomeAccessibility = "org.gnome.desktop.a11y.interface";
const char *const GnomeHighContrastKey = "high-contrast";
// The portal's values: no preference, prefer dark, prefer light; for
// contrast, no preference and higher.
constexpr uint PreferDark = 1;
constexpr uint HigherContrast = 1;
// A running portal answers at once.
constexpr int CallTimeoutMs = 1000;

// The value in the variants the portal wraps it in.
QVariant unwrapped(QVariant value)
{
    // A changed setting arrives as a variant inside the message, and the value may be wrapped
    // again, so layers are peeled until none is left. A bare value passes through untouched.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// The palettes below fill this by position, and all fourteen fields are colours: a swapped or
// inserted field still compiles and silently gives wrong roles.
struct Colours
{
    QColor window, base, text, disabledText, button, light, midlight, mid, dark, shadow;
    QColor highlight, highlightedText, disabledHighlight, link;
};

// The disabled group shows its text in disabledText, and a disabled box
// the window's colour, as the desktops do.
QPalette paletteOf(const Colours &c)
{
    QPalette palette(c.text, c.window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // Tooltips do not use this: their ground stays the base colour in the disabled group too,
        // and their text the full text colour.
        const QColor shown = disabled ? c.disabledText : c.text;
        palette.setColor(group, QPalette::Window, c.window);
        palette.setColor(group, QPalette::WindowText, shown);
        palette.setColor(group, QPalette::Base, disabled ? c.window : c.base);
        palette.setColor(group, QPalette::AlternateBase, c.window);
        palette.setColor(group, QPalette::Text, shown);
        palette.setColor(group, QPalette::Button, c.button);
        palette.setColor(group, QPalette::ButtonText, shown);
        palette.setColor(group, QPalette::BrightText, c.highlightedText);
        palette.setColor(group, QPalette::PlaceholderText, c.disabledText);
        palette.setColor(group, QPalette::Light, c.light);
        palette.setColor(group, QPalette::Midlight, c.midlight);
        palette.setColor(group, QPalette::Mid, c.mid);
        palette.setColor(group, QPalette::Dark, c.dark);
        palette.setColor(group, QPalette::Shadow, c.shadow);
        palette.setColor(group, QPalette::Highlight, disabled ? c.disabledHighlight : c.highlight);
        palette.setColor(group, QPalette::HighlightedText, disabled ? c.disabledText : c.highlightedText);
        palette.setColor(group, QPalette::ToolTipBase, c.base);
        palette.setColor(group, QPalette::ToolTipText, c.text);
        palette.setColor(group, QPalette::Link, c.link);
    }
    return palette;
}

} // namespace

QPalette darkPalette()
{
    const QColor window(0x2d, 0x2d, 0x2d);
    const QColor highlight(0x1c, 0x5f, 0xb0);
    // lighter() scales the brightness in percent: the window's 0x2d (45) at 120 gives a button of
    // 54, just above its ground, while 160 gives 72 for the light edge.
    return paletteOf({window, QColor(0x1e, 0x1e, 0x1e), QColor(0xf0, 0xf0, 0xf0), QColor(0xa8, 0xa8, 0xa8),
                      window.lighter(120), window.lighter(160), window.lighter(130), QColor(0x80, 0x80, 0x80),
                      QColor(0x9a, 0x9a, 0x9a), Qt::black, highlight, Qt::white, QColor(0x3a, 0x3a, 0x3a),
                      highlight.lighter(130)});
}

QPalette highContrastPalette(bool dark)
{
    // Buttons and light edges take the ground's colour, so they have no shade of their own; mid,
    // dark and shadow are the ink, which leaves the outlines to set them off.
    const QColor ground = dark ? Qt::black : Qt::white;
    const QColor ink = dark ? Qt::white : Qt::black;
    // The selection is the ink itself, its text the ground.
    return paletteOf({ground, ground, ink, dark ? QColor(0xa8, 0xa8, 0xa8) : QColor(0x57, 0x57, 0x57), ground, ground,
                      ground, ink, ink, ink, ink, ground, dark ? QColor(0x3a, 0x3a, 0x3a) : QColor(0xe0, 0xe0, 0xe0),
                      dark ? QColor(0x99, 0xcc, 0xff) : QColor(0x00, 0x00, 0xcc)});
}

// This object must outlive the call, since the bus's thread uses it directly; main declares its
// BusThread after it, so the wait for that thread comes first at the end.
void ColourScheme::readFromBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the question is asked: a change made between the two would otherwise be
    // missed and the palette stay stale.
    bus.connect(QLatin1String(Portal), QLatin1String(PortalPath), QLatin1String(Settings),
                QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QDBusMessage)));
    // Both groups in one round trip: the answer is awaited beside the
    // window's start.
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Portal), QLatin1String(PortalPath),
                                                       QLatin1String(Settings), QStringLiteral("ReadAll"));
    call << QStringList{QLatin1String(Appearance), QLatin1String(GnomeAccessibility)};
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    // On an error, a timeout or an empty answer the members keep their defaults and the palette
    // stays as it is. The subscription remains, so a later change is still followed.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    const auto groups = qdbus_cast<QMap<QString, QVariantMap>>(reply.arguments().constFirst());
    QMetaObject::invokeMethod(
        this,
        [this, groups] {
            // All settings are taken before the one apply. Applying after each would, for dark
            // with higher contrast, set the plain dark palette first and replace it at once.
            for (auto group = groups.cbegin(); group != groups.cend(); ++group)
                for (auto setting = group->cbegin(); setting != group->cend(); ++setting)
                    take(group.key(), setting.key(), setting.value());
            apply();
        },
        Qt::QueuedConnection);
}

void ColourScheme::settingChanged(const QDBusMessage &change)
{
    const QVariantList arguments = change.arguments();
    // take runs only when the three arguments are there, and a setting it does not know leaves the
    // palette alone.
    if (arguments.size() == 3 && take(arguments.at(0).toString(), arguments.at(1).toString(), arguments.at(2)))
        apply();
}

bool ColourScheme::take(const QString &group, const QString &key, const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    // A value that is no number converts to 0, which counts as no preference.
    if (group == QLatin1String(Appearance) && key == QLatin1String(ColourSchemeKey))
        m_scheme = plain.toUInt();
    else if (group == QLatin1String(Appearance) && key == QLatin1String(ContrastKey))
        m_contrast = plain.toUInt() == HigherContrast;
    else if (group == QLatin1String(GnomeAccessibility) && key == QLatin1String(GnomeHighContrastKey))
        m_gnomeHighContrast = plain.toBool();
    else
        return false;
    return true;
}

void ColourScheme::apply()
{
    const bool dark = m_scheme == PreferDark;
    // Either contrast switch is enough, and contrast outranks the scheme, which then only chooses
    // the ground. Scheme 1 with contrast 1 gives HighContrastDark; scheme 2 without contrast gives
    // Toolkit.
    const Look look = m_contrast || m_gnomeHighContrast ? (dark ? Look::HighContrastDark : Look::HighContrast)
                      : dark                            ? Look::Dark
                                                        : Look::Toolkit;
    // Setting a palette makes the widgets update, so an unchanged look is skipped. As m_shown
    // starts at Toolkit, a first answer without preferences sets nothing.
    if (look == m_shown)
        return;
    m_shown = look;
    switch (look) {
    case Look::Toolkit:
        // Reached only on the way back from another look; the style's own palette replaces the one
        // set here before.
        QApplication::setPalette(QApplication::style()->standardPalette());
        break;
    case Look::Dark:
        QApplication::setPalette(darkPalette());
        break;
    case Look::HighContrast:
    case Look::HighContrastDark:
        QApplication::setPalette(highContrastPalette(look == Look::HighContrastDark));
        break;
    }
}

} // namespace desktop
