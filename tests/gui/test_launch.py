#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A second start launched as the desktops launch programs.

A launcher hands the program it starts what it needs to bring up its
window: an activation token (XDG_ACTIVATION_TOKEN, KDE's launchers), a
startup id (DESKTOP_STARTUP_ID, GNOME's shell hands over only this one, and
under Wayland it is a token too), both, or neither (a terminal). The second
start passes it on to the first run, whose window, or the box above it,
must then become the active one; without either the compositor leaves the
focus where it is. Each row starts the second run under a plain Wayland
window (token_window) that covers Termika, has the focus and hands out the
tokens, under KWin and under GNOME's compositor; there, one row is a real
launch by the shell itself from a desktop file. Under X11 (openbox) the
window comes up whatever is given, and a startup id ends the launcher's
feedback: the remove message for it reaches the root window.

Usage: test_launch.py PROGRAM {kwin|gnome|x11}
"""

import os
import sys

from Xlib import X
from Xlib import display as xdisplay

import accessible
import gnome_shell
import test_wayland
from termika_gui import Session, check, check_equal, file_bytes, main, wait_for
from test_wayland import THREE, TokenWindow, press

# (row, what the launcher gives: names of the variables that carry the token)
LAUNCHERS = [
    ("as KDE's launchers do", ("XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID")),
    ("with only DESKTOP_STARTUP_ID", ("DESKTOP_STARTUP_ID",)),
    ("with only XDG_ACTIVATION_TOKEN", ("XDG_ACTIVATION_TOKEN",)),
    ("with neither, as from a terminal", ()),
]

DESKTOP_FILE = """[Desktop Entry]
Type=Application
Name=Termika
Exec=%(binary)s
Path=%(work)s
StartupNotify=true
"""


def desktop_file(s):
    path = os.path.join(s.dir, "io.github.termika.Termika.desktop")
    with open(path, "w") as f:
        f.write(DESKTOP_FILE % {"binary": s.binary, "work": s.work})
    return path


def token_for(s, cover):
    """A token as the desktop's launcher has one: KWin hands the active
    window one for the asking; GNOME's compositor honours only its own
    launcher's, a startup id."""
    if s.kind == "gnome":
        return gnome_shell.startup_id(s, desktop_file(s))
    token = cover.token()
    check(token != "-", "the compositor gives the active cover window Decke no token")
    return token


def second_start_under_cover(s, row, variables):
    """B under a covering window with the focus; returns the cover."""
    cover = TokenWindow(s, "Decke")
    wait_for("the active cover window Decke", lambda: test_wayland.active(s) == ("Decke", cover.proc.pid, False))
    env = {}
    if variables:
        token = token_for(s, cover)
        env = {name: token for name in variables}
    b = s.spawn_program(extra_env=env, log="zweiter.log")
    check_equal(s.wait_exit(proc=b), 0, "exit status of the second start " + row)
    return cover


def launches(binary, kind):
    with Session(binary, kind, data=file_bytes(THREE)) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        window = wait_for("the window", lambda: dict(accessible.windows(app)).get("Termika"))
        termika = ("Termika", s.app.pid, False)
        wait_for("the active window Termika", lambda: test_wayland.active(s) == termika)
        for row, variables in LAUNCHERS:
            cover = second_start_under_cover(s, row, variables)
            if variables:
                wait_for("Termika as the active window after the start " + row,
                         lambda: test_wayland.active(s) == termika)
            else:
                check_equal(test_wayland.active(s), ("Decke", cover.proc.pid, False),
                            "active window after the start " + row)
            print("%s: %s active" % (row, test_wayland.active(s)[0]))
            cover.close()
        if kind == "gnome":
            # The shell itself starts the program from its desktop file, as
            # its dash and its overview do, while another window has the focus.
            entry = desktop_file(s)
            cover = TokenWindow(s, "Decke")
            wait_for("the active cover window Decke", lambda: test_wayland.active(s) == ("Decke", cover.proc.pid, False))
            gnome_shell.launch(s, entry)
            wait_for("Termika as the active window after the shell's launch",
                     lambda: test_wayland.active(s) == termika)
            check_equal(sorted(w["caption"] for w in s.compositor_windows() if w["frame"][2] > 0),
                        ["Decke", "Termika"], "windows after the shell's launch")
            print("launched by the shell: Termika active")
            cover.close()
        press(window, "Ende")
        check_equal(s.wait_exit(), 0, "Termika's exit status")


def kwin(binary):
    launches(binary, "kwin")


def gnome(binary):
    launches(binary, "gnome")


class StartupMessages:
    """The startup notification messages on the root window of an X display,
    as a launcher's feedback reads them."""

    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.begin = self.display.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self.more = self.display.intern_atom("_NET_STARTUP_INFO")
        self.display.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        self.display.sync()
        self.messages = []
        self.partial = b""

    def read(self):
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type != X.ClientMessage or event.client_type not in (self.begin, self.more):
                continue
            if event.client_type == self.begin:
                self.partial = b""
            self.partial += bytes(event.data[1])
            if b"\0" in self.partial:
                self.messages.append(self.partial.split(b"\0", 1)[0].decode())
                self.partial = b""
        return self.messages


def x11(binary):
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        feedback = StartupMessages(s.env["DISPLAY"])
        for row, variables in LAUNCHERS:
            s._run(["xdotool", "windowminimize", "--sync", s.main_window])
            wait_for("the minimized window", lambda: s._main_window() is None)
            startup_id = "starter-%d_TIME%d" % (LAUNCHERS.index((row, variables)), 1000 + len(feedback.messages))
            b = s.spawn_program(extra_env={name: startup_id for name in variables}, log="zweiter.log")
            check_equal(s.wait_exit(proc=b), 0, "exit status of the second start " + row)
            wait_for("the first window shown again after the start " + row,
                     lambda: s._main_window() == s.main_window)
            if "DESKTOP_STARTUP_ID" in variables:
                wait_for("the end of the launcher's feedback for %s %s" % (startup_id, row),
                         lambda: "remove: ID=" + startup_id in feedback.read())
            print("%s: window shown, startup messages %r" % (row, feedback.read()))
        check_equal(feedback.read(), ["remove: ID=starter-0_TIME1000", "remove: ID=starter-1_TIME1001"],
                    "startup messages on the root window")
        s.wait_ready()
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status of the first start")


if __name__ == "__main__":
    sys.exit(main({"kwin": kwin, "gnome": gnome, "x11": x11}))
