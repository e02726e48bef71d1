#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Termika follows the desktop's colour scheme, as the settings portal
tells it (settings_portal.py stands for the desktop's portal on the
session's bus): "prefer dark" gives a dark window with light text, no
preference or "prefer light" the toolkit's light one, higher contrast
(the portal's own key, or GNOME's high-contrast switch) black on white, or
white on black with "prefer dark", and a switch while the program runs is
followed at once. Read from the window's pixels under X11 (openbox): its
ground, and in the dark and high-contrast palettes every text at 4.5:1
against its background and the frames of the boxes, the list and the
options at 3:1 against the window (WCAG 2.1, 1.4.3 and 1.4.11).

Usage: test_colour_scheme.py PROGRAM RUN
"""

import os
import select
import subprocess
import sys

from termika_gui import STEP_TIMEOUT, Picture, Session, check, check_equal, file_bytes, main, wait_for
from test_large_text import LAYOUT

HERE = os.path.dirname(os.path.abspath(__file__))
THREE = [("Zebra", "gestreiftes Pferd Afrikas"), ("Apfel", "Kernobst"), ("Maus", "kleines Nagetier")]


class Portal:
    def __init__(self, s, *settings):
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "settings_portal.py"), *settings],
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

    def switch(self, setting):
        self.proc.stdin.write(setting + "\n")
        self.proc.stdin.flush()
        while self._line() != "changed":
            pass


def contrast(a, b):
    """WCAG 2.1's contrast ratio of two (r, g, b) colours."""
    def luminance(colour):
        linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in (v / 255 for v in colour)]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def picture(s):
    path = os.path.join(s.dir, "fenster.png")
    s.screenshot(path, s.main_window)
    return Picture(path)


def most_common(p, area):
    x, y, w, h = area
    counts = {}
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            colour = p.rgb(xx, yy)
            counts[colour] = counts.get(colour, 0) + 1
    return max(counts, key=counts.get)


def text_contrast(p, area):
    """A text's contrast: its strongest pixel against the area's background;
    the stems of the glyphs carry the text's own colour."""
    x, y, w, h = area
    ground = most_common(p, area)
    return max(contrast(p.rgb(xx, yy), ground) for yy in range(y, y + h) for xx in range(x, x + w))


def frame_contrast(p, area, beside, skip_top=0):
    """A frame against the window beside it: at every point of each edge the
    strongest pixel across the band where a style draws the border; the
    weakest point counts, so that a border that vanishes anywhere fails."""
    x, y, w, h = area
    inset = 6
    points = []
    for xx in range(x + inset, x + w - inset):
        points.append([(xx, yy) for yy in range(y + h - 4, y + h + 1)])
        if not skip_top:
            points.append([(xx, yy) for yy in range(y - 1, y + 4)])
    for yy in range(y + skip_top + inset, y + h - inset):
        points.append([(xx, yy) for xx in range(x - 1, x + 4)])
        points.append([(xx, yy) for xx in range(x + w - 4, x + w + 1)])
    return min(max(contrast(p.rgb(*point), beside) for point in band) for band in points)


def check_readable(s, what):
    """Every text and frame of the window in Erfassen, with the disabled
    list's terms, at the ratios WCAG asks for, from the window's pixels."""
    p = picture(s)
    window = most_common(p, (0, 0, p.width, p.height))
    measured = []
    inset = 4
    # The title's line above the panel's frame.
    title = 20
    for (role, name), (x, y, w, h) in sorted(LAYOUT.items()):
        if role in ("label", "push button"):
            measured.append((name, text_contrast(p, (x + inset, y + inset, w - 2 * inset, h - 2 * inset)), 4.5))
        elif role == "radio button":
            # The caption, right of the circle.
            measured.append(("option " + name, text_contrast(p, (x + 20, y, w - 20, h)), 4.5))
            measured.append(("circle " + name, frame_contrast(p, (x, y, h, h), window), 3))
        elif role == "list":
            measured.append(("the disabled list's terms", text_contrast(p, (x + inset, y + inset, w - 2 * inset,
                                                                            h - 2 * inset)), 4.5))
            measured.append(("frame of the list", frame_contrast(p, (x, y, w, h), window), 3))
        elif role == "text":
            measured.append(("frame of " + name, frame_contrast(p, (x, y, w, h), window), 3))
        elif role == "panel":
            measured.append((name, text_contrast(p, (x + inset, y, w - 2 * inset, title)), 4.5))
            measured.append(("frame of " + name, frame_contrast(p, (x, y, w, h), window, skip_top=title), 3))
    for name, ratio, needed in measured:
        print("contrast | %s | %s | %.2f" % (what, name, ratio))
    weak = ["%s %.2f:1" % (name, ratio) for name, ratio, needed in measured if ratio < needed]
    check(not weak, "%s: below 4.5:1 (texts) or 3:1 (frames): %s" % (what, ", ".join(weak)))


def ground(s):
    """The grey of the window's ground, beside its controls (top left)."""
    return picture(s).grey(2, 2)


def wait_ground(s, dark, what):
    return wait_for(what, lambda: (lambda g: g if (g < 80) == dark else None)(ground(s)))


def wait_exact_ground(s, grey, what):
    return wait_for(what, lambda: ground(s) == grey or None)


# High contrast as each desktop tells it: the portal's contrast key, or
# GNOME's own switch; the ground the palette gives.
HIGH_CONTRAST = {
    "high_contrast_light": (["contrast=1"], 255),
    "high_contrast_dark": (["color-scheme=1", "contrast=1"], 0),
    "gnome_high_contrast_light": (["color-scheme=0", "high-contrast=true"], 255),
    "gnome_high_contrast_dark": (["color-scheme=1", "high-contrast=true"], 0),
}


def high_contrast(row):
    settings, grey = HIGH_CONTRAST[row]

    def run(binary):
        with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
            Portal(s, *settings)
            s.start()
            s.wait_ready()
            wait_exact_ground(s, grey, "the high-contrast window (ground %d)" % grey)
            check_readable(s, row)
            s.key("alt+e")
            check_equal(s.wait_exit(), 0, "exit status")
    return run


def dark(binary):
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        Portal(s, "color-scheme=1")
        s.start()
        s.wait_ready()
        print("prefer dark: ground %d" % wait_ground(s, True, "the dark window"))
        check_readable(s, "dark")
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status")


def light(binary):
    for scheme in (0, 2):
        with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
            portal = Portal(s, "color-scheme=%d" % scheme)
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
        portal = Portal(s, "color-scheme=0")
        s.start()
        s.wait_ready()
        grounds = [ground(s)]
        for scheme, is_dark in ((1, True), (2, False)):
            portal.switch("color-scheme=%d" % scheme)
            grounds.append(wait_ground(s, is_dark, "the window after the switch to color-scheme %d" % scheme))
        print("grounds: light %d, switched to dark %d, back to light %d" % tuple(grounds))
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status")


def contrast_switch(binary):
    """Higher contrast switched on and off while the program runs, in the
    light and the dark scheme, by the portal's key and by GNOME's switch."""
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        portal = Portal(s, "color-scheme=0", "contrast=0", "high-contrast=false")
        s.start()
        s.wait_ready()
        portal.wait_read()
        for setting, grey in (("contrast=1", 255), ("color-scheme=1", 0), ("contrast=0", 0x2d),
                              ("high-contrast=true", 0), ("color-scheme=2", 255), ("high-contrast=false", None)):
            portal.switch(setting)
            if grey is None:
                g = wait_for("the toolkit's light window after " + setting,
                             lambda: (lambda g: g if 200 < g < 255 else None)(ground(s)))
            else:
                g = wait_exact_ground(s, grey, "the ground %d after %s" % (grey, setting)) and grey
            print("%s: ground %d" % (setting, g))
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status")


if __name__ == "__main__":
    runs = {"dark": dark, "light": light, "switch": switch, "contrast_switch": contrast_switch}
    runs.update({row: high_contrast(row) for row in HIGH_CONTRAST})
    sys.exit(main(runs))
