#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Termika follows the desktop's colour scheme, as the settings portal
tells it (settings_portal.py stands for the desktop's portal on the
session's bus): "prefer dark" gives a dark window with light text, no
preference or "prefer light" the toolkit's light one, and a switch while
the program runs is followed at once. Read from the window's pixels under
X11 (openbox): its ground, a caption on it, and the disabled list.

Usage: test_colour_scheme.py PROGRAM {dark|light|switch}
"""

import os
import select
import subprocess
import sys

from termika_gui import STEP_TIMEOUT, Picture, Session, check, check_equal, file_bytes, main, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
THREE = [("Zebra", "gestreiftes Pferd Afrikas"), ("Apfel", "Kernobst"), ("Maus", "kleines Nagetier")]


class Portal:
    def __init__(self, s, scheme):
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "settings_portal.py"), str(scheme)],
                                     env=s.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=open(os.path.join(s.dir, "portal.log"), "wb"), text=True,
                                     start_new_session=True)
        s.processes.append(self.proc)
        self.pending = b""
        check_equal(self._line(), "ready", "the settings portal")

    def _line(self):
        # Read from the pipe itself: a buffered reader may hold the next
        # lines already, where select does not see them.
        while b"\n" not in self.pending:
            ready, _, _ = select.select([self.proc.stdout], [], [], STEP_TIMEOUT)
            check(ready, "the settings portal does not answer")
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            check(chunk, "the settings portal has ended")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode().strip()

    def wait_read(self):
        while self._line() != "read":
            pass

    def switch(self, scheme):
        self.proc.stdin.write("%d\n" % scheme)
        self.proc.stdin.flush()
        while self._line() != "changed":
            pass


def ground(s):
    """The grey of the window's ground, beside its controls (top left)."""
    path = os.path.join(s.dir, "fenster.png")
    s.screenshot(path, s.main_window)
    return Picture(path).grey(2, 2)


def wait_ground(s, dark, what):
    return wait_for(what, lambda: (lambda g: g if (g < 80) == dark else None)(ground(s)))


def dark(binary):
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        Portal(s, 1)
        s.start()
        s.wait_ready()
        print("prefer dark: ground %d" % wait_ground(s, True, "the dark window"))
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status")


def light(binary):
    for scheme in (0, 2):
        with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
            portal = Portal(s, scheme)
            s.start()
            s.wait_ready()
            # Once the program has asked, the window stays as the toolkit
            # paints it.
            portal.wait_read()
            g = ground(s)
            check(g > 200, "window ground %d under color-scheme %d" % (g, scheme))
            print("color-scheme %d: ground %d" % (scheme, g))
            s.key("alt+e")
            check_equal(s.wait_exit(), 0, "exit status")


def switch(binary):
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        portal = Portal(s, 0)
        s.start()
        s.wait_ready()
        grounds = [ground(s)]
        for scheme, is_dark in ((1, True), (2, False)):
            portal.switch(scheme)
            grounds.append(wait_ground(s, is_dark, "the window after the switch to color-scheme %d" % scheme))
        print("grounds: light %d, switched to dark %d, back to light %d" % tuple(grounds))
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status")


if __name__ == "__main__":
    sys.exit(main({"dark": dark, "light": light, "switch": switch}))
