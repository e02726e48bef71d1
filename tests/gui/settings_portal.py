#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The desktop's side of the settings portal, on the session bus it is
started on: org.freedesktop.portal.Settings on /org/freedesktop/portal/desktop
under org.freedesktop.portal.Desktop, with the settings it is given, each
as NAME=VALUE:

  color-scheme   org.freedesktop.appearance, 0 no preference, 1 prefer dark,
                 2 prefer light
  contrast       org.freedesktop.appearance, 0 no preference, 1 higher
                 (the portals from 1.18 on)
  high-contrast  org.gnome.desktop.a11y.interface, true or false (GNOME's
                 own switch, which its portal hands out where it has no
                 contrast)

A setting it is not given it does not know, as a portal of an older
desktop does not. It prints "ready" once it has the name; every line on
its standard input is a setting changed (NAME=VALUE), which it announces
with SettingChanged, as the desktop's portal does when the user switches,
and then prints "changed". It prints "read" for every read.

Usage: settings_portal.py NAME=VALUE...
"""

import sys

from gi.repository import Gio, GLib

INTERFACE = """<node><interface name="org.freedesktop.portal.Settings">
  <method name="ReadAll"><arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/></method>
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  <property name="version" type="u" access="read"/>
</interface></node>"""
PATH = "/org/freedesktop/portal/desktop"
APPEARANCE, GNOME_A11Y = "org.freedesktop.appearance", "org.gnome.desktop.a11y.interface"
# Each setting's group and how its value is written on the bus.
KNOWN = {"color-scheme": (APPEARANCE, "u", int), "contrast": (APPEARANCE, "u", int),
         "high-contrast": (GNOME_A11Y, "b", lambda text: text == "true")}

settings = {}


def setting(text):
    """(group, key, variant) from NAME=VALUE."""
    name, _, value = text.strip().partition("=")
    group, signature, parse = KNOWN[name]
    return group, name, GLib.Variant(signature, parse(value))


def put(text):
    group, key, value = setting(text)
    settings.setdefault(group, {})[key] = value
    return group, key, value


def call(connection, sender, path, interface, method, parameters, invocation):
    print("read", flush=True)
    if method == "ReadAll":
        (wanted,) = parameters.unpack()
        groups = {g: keys for g, keys in settings.items() if not wanted or g in wanted}
        invocation.return_value(GLib.Variant("(a{sa{sv}})", (groups,)))
        return
    group, key = parameters.unpack()
    value = settings.get(group, {}).get(key)
    if value is None:
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
    elif method == "Read":
        # Read wraps the value once more; ReadOne does not.
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value),)))
    else:
        invocation.return_value(GLib.Variant("(v)", (value,)))


def property_of(connection, sender, path, interface, name):
    return GLib.Variant("u", 2)


def changed(channel, condition, connection):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    group, key, value = put(line)
    connection.emit_signal(None, PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                           GLib.Variant("(ssv)", (group, key, GLib.Variant("v", value))))
    connection.flush_sync(None)
    print("changed", flush=True)
    return True


for argument in sys.argv[1:]:
    put(argument)
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
bus.register_object(PATH, node.interfaces[0], call, property_of, None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("ready", flush=True), lambda *_: loop.quit())
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP,
                  changed, bus)
loop.run()
