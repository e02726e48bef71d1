#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The desktop's side of the settings portal, on the session bus it is
started on: org.freedesktop.portal.Settings on /org/freedesktop/portal/desktop
under org.freedesktop.portal.Desktop, with one setting,
org.freedesktop.appearance color-scheme (0 no preference, 1 prefer dark,
2 prefer light). It prints "ready" once it has the name; every line on its
standard input is a new color-scheme, which it announces with
SettingChanged, as the desktop's portal does when the user switches. It
prints "read" for every read.

Usage: settings_portal.py COLOR_SCHEME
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
GROUP, KEY = "org.freedesktop.appearance", "color-scheme"

scheme = int(sys.argv[1])


def call(connection, sender, path, interface, method, parameters, invocation):
    print("read", flush=True)
    value = GLib.Variant("u", scheme)
    if method == "ReadAll":
        invocation.return_value(GLib.Variant("(a{sa{sv}})", ({GROUP: {KEY: value}},)))
    elif parameters.unpack() != (GROUP, KEY):
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
    elif method == "Read":
        # Read wraps the value once more; ReadOne does not.
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value),)))
    else:
        invocation.return_value(GLib.Variant("(v)", (value,)))


def property_of(connection, sender, path, interface, name):
    return GLib.Variant("u", 2)


def changed(channel, condition, connection):
    global scheme
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    scheme = int(line)
    connection.emit_signal(None, PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                           GLib.Variant("(ssv)", (GROUP, KEY, GLib.Variant("u", scheme))))
    connection.flush_sync(None)
    print("changed", flush=True)
    return True


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
bus.register_object(PATH, node.interfaces[0], call, property_of, None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("ready", flush=True), lambda *_: loop.quit())
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP,
                  changed, bus)
loop.run()
