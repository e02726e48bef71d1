// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "colour_scheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>
#include <QStyle>

namespace desktop {

namespace {

const char *const Portal = "org.freedesktop.portal.Desktop";
const char *const PortalPath = "/org/freedesktop/portal/desktop";
const char *const Settings = "org.freedesktop.portal.Settings";
const char *const Appearance = "org.freedesktop.appearance";
const char *const ColourSchemeKey = "color-scheme";
// The portal's values: no preference, prefer dark, prefer light.
constexpr uint PreferDark = 1;
// A running portal answers at once.
constexpr int CallTimeoutMs = 1000;

// The value in the variants the portal wraps it in (Read wraps it twice).
QVariant unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

QPalette darkPalette()
{
    const QColor window(0x2d, 0x2d, 0x2d);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor text(0xf0, 0xf0, 0xf0);
    const QColor disabledText(0xa8, 0xa8, 0xa8);
    const QColor highlight(0x1c, 0x5f, 0xb0);
    const QColor disabledHighlight(0x3a, 0x3a, 0x3a);
    QPalette palette(text, window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor shown = disabled ? disabledText : text;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, shown);
        palette.setColor(group, QPalette::Base, disabled ? window : base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, shown);
        palette.setColor(group, QPalette::Button, window.lighter(120));
        palette.setColor(group, QPalette::ButtonText, shown);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, disabledText);
        palette.setColor(group, QPalette::Light, window.lighter(160));
        palette.setColor(group, QPalette::Midlight, window.lighter(130));
        palette.setColor(group, QPalette::Mid, QColor(0x80, 0x80, 0x80));
        palette.setColor(group, QPalette::Dark, QColor(0x9a, 0x9a, 0x9a));
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::Highlight, disabled ? disabledHighlight : highlight);
        palette.setColor(group, QPalette::HighlightedText, disabled ? disabledText : Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Link, highlight.lighter(130));
    }
    return palette;
}

void ColourScheme::readFromBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(QLatin1String(Portal), QLatin1String(PortalPath), QLatin1String(Settings),
                QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Portal), QLatin1String(PortalPath),
                                                       QLatin1String(Settings), QStringLiteral("Read"));
    call << QLatin1String(Appearance) << QLatin1String(ColourSchemeKey);
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    const uint scheme = unwrapped(reply.arguments().constFirst()).toUInt();
    QMetaObject::invokeMethod(
        this, [this, scheme] { apply(scheme); }, Qt::QueuedConnection);
}

void ColourScheme::settingChanged(const QDBusMessage &change)
{
    const QVariantList arguments = change.arguments();
    if (arguments.size() == 3 && arguments.at(0).toString() == QLatin1String(Appearance)
        && arguments.at(1).toString() == QLatin1String(ColourSchemeKey))
        apply(unwrapped(arguments.at(2)).toUInt());
}

void ColourScheme::apply(uint scheme)
{
    const bool dark = scheme == PreferDark;
    if (dark == m_dark)
        return;
    m_dark = dark;
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
}

} // namespace desktop
