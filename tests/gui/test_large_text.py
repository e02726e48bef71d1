# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Large text: the window at every text size a desktop offers, on small and large screens.

Each row starts the built program in a session of its own (Xvfb with
openbox, or KWin on a virtual screen) at a text size of 100, 150 or 200 %,
asked for as a desktop asks for it: by QT_SCALE_FACTOR or by the font
resolution QT_FONT_DPI. It reads the window's frame from the window manager
or the compositor and every control's place from the accessibility bus, and
checks that all lie on the screen, that the controls keep the layout's
proportions, that a window that fits keeps its laid-out size, and that the
options and Ende still answer clicks.

Usage: test_large_text.py PROGRAM RUN
"""

import os
import sys

import accessible
from termika_gui import GuiTestFailure, Session, check, check_equal, file_bytes, main, wait_for

THREE = [("Zebra", "gestreiftes Pferd Afrikas"), ("Apfel", "Kernobst"), ("Maus", "kleines Nagetier")]

# The client area and the controls as laid out, in logical pixels (twips / 15).
WINDOW = (8235 // 15, 6090 // 15)
LAYOUT = {
    ("label", "Begriff"): (120, 360, 1935, 375),
    ("text", "Begriff"): (3240, 360, 3495, 420),
    ("label", "Erklärung"): (120, 960, 1815, 375),
    ("text", "Erklärung"): (3240, 960, 3495, 420),
    ("label", "Begriffe"): (120, 1800, 2055, 375),
    ("list", "Begriffe"): (3240, 1800, 1695, 2010),
    ("panel", "Wählen Sie"): (2640, 4560, 2535, 1455),
    ("radio button", "erfassen"): (2880, 4920, 2175, 255),
    ("radio button", "ändern"): (2880, 5280, 2175, 255),
    ("radio button", "löschen"): (2880, 5640, 2175, 255),
    ("push button", "Programm abbrechen"): (120, 5280, 2055, 735),
    ("push button", "Ende"): (6000, 5280, 2175, 735),
}
LAYOUT = {key: tuple(v // 15 for v in twips) for key, twips in LAYOUT.items()}

# What the program leaves for the desktop's frame, in the screen's pixels.
FRAME_ALLOWANCE = (16, 48)

# The text sizes as each setting spells them.
SIZES = {"QT_SCALE_FACTOR": {100: "1", 150: "1.5", 200: "2"}, "QT_FONT_DPI": {100: "96", 150: "144", 200: "192"}}


def rows(screen):
    return [(screen, setting, percent) for setting in SIZES for percent in (100, 150, 200)]


def inside(rect, area, slack=1):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return x >= ax - slack and y >= ay - slack and x + w <= ax + aw + slack and y + h <= ay + ah + slack


def controls(app):
    """The window's controls as {(role, name): (x, y, w, h)} in logical pixels, and the window's own."""
    window = wait_for("the window on the accessibility bus",
                      lambda: next((a for _, a in accessible.windows(app) if accessible.role(a) == "frame"), None))
    found = {}
    for acc in accessible.descendants(window):
        key = (accessible.role(acc), acc.name)
        if key in LAYOUT:
            e = acc.queryComponent().getExtents(0)
            found[key] = (e.x, e.y, e.width, e.height)
    e = window.queryComponent().getExtents(0)
    return found, (e.x, e.y, e.width, e.height)


def in_screen_pixels(found, window, ratio):
    """The controls relative to the window, in the screen's pixels: the
    accessibility bus speaks in logical ones."""
    return {key: (round((x - window[0]) * ratio), round((y - window[1]) * ratio), round(w * ratio), round(h * ratio))
            for key, (x, y, w, h) in found.items()}


def check_layout(what, client, placed, ratio, screen_size):
    """Every control within the client area and the screen, in the layout's proportions.

    placed holds each control relative to the client area, in the screen's
    pixels; ratio is the screen's pixels per logical pixel.
    """
    check_equal(sorted(placed), sorted(LAYOUT), what + ": controls on the accessibility bus")
    x0, y0, width, height = client
    fits = all(round(n * ratio) + a <= s for n, a, s in zip(WINDOW, FRAME_ALLOWANCE, screen_size))
    if fits:
        # Nothing changes where the window fits: its laid-out size.
        check_equal((width, height), tuple(round(n * ratio) for n in WINDOW), what + ": size of the window")
    shrink = width / (WINDOW[0] * ratio)
    check(abs(height / (WINDOW[1] * ratio) - shrink) < 0.01, "%s: the window %dx%d is not the layout's shape"
          % (what, width, height))
    for key, (lx, ly, lw, lh) in sorted(placed.items()):
        absolute = (x0 + lx, y0 + ly, lw, lh)
        check(inside((lx, ly, lw, lh), (0, 0, width, height)),
              "%s: %s %r lies outside the window %dx%d" % (what, key, (lx, ly, lw, lh), width, height))
        check(inside(absolute, (0, 0) + screen_size), "%s: %s %r lies outside the screen" % (what, key, absolute))
        # The layout's place and size, scaled as the window is; a control
        # may round by two pixels and the toolkit's extents by one more.
        expected = tuple(v * ratio * shrink for v in LAYOUT[key])
        tolerance = 3 * ratio
        check(all(abs(a - b) <= tolerance for a, b in zip((lx, ly, lw, lh), expected)),
              "%s: %s at %r, not in the layout's place %r" % (what, key, (lx, ly, lw, lh),
                                                               tuple(round(v) for v in expected)))


def click_at(session, rect):
    x, y, w, h = rect
    session._run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])


def row(s, screen, setting, percent):
    """One text size: the program started in the session s, checked, and ended."""
    ratio = percent / 100
    size = tuple(int(v) for v in screen.split("x"))
    kwin = s.kind == "kwin"
    what = "%s%s at %s=%s" % ("KWin " if kwin else "", screen, setting, SIZES[setting][percent])
    s.extra_env = {setting: SIZES[setting][percent]}
    s.start()
    app = accessible.application(s.env, s.app.pid)
    if kwin:
        # KWin places the window itself and tells where through its scripts.
        termika = wait_for("the window Termika in KWin", lambda: next(
            (w for w in s.compositor_windows() if w["pid"] == s.app.pid and w["caption"] == "Termika"), None))
        frame = tuple(termika["frame"])
    else:
        s.wait_ready()
        frame = s.frame_geometry(s.main_window)
    check(inside(frame, (0, 0) + size, slack=0), "%s: the window's frame %r reaches beyond the screen" % (what, frame))
    found, window = controls(app)
    placed = in_screen_pixels(found, window, ratio)
    if kwin:
        # On Wayland the toolkit gives the controls relative to the window;
        # its client area lies within the frame that KWin reports.
        client = (frame[0], frame[1], round(window[2] * ratio), round(window[3] * ratio))
        check(client[2] <= frame[2] and client[3] <= frame[3],
              "%s: client %r larger than its frame %r" % (what, client, frame))
    else:
        client = s.absolute_geometry(s.main_window)
    check_layout(what, client, placed, ratio, size)
    print("%-40s frame %-22s client %s" % (what, frame, client))
    if kwin:
        window_acc = dict(accessible.windows(app))["Termika"]
        accessible.do_action(accessible.find(window_acc, "Ende", "push button"), "Press")
        check_equal(s.wait_exit(), 0, what + ": exit status after Ende")
        return
    folder = os.environ.get("TERMIKA_SCREENSHOT_DIR")
    if folder:
        os.makedirs(folder, exist_ok=True)
        s.screenshot(os.path.join(folder, "termika-%s-%s-%d.png" % (screen, setting, percent)))
    # Still usable: the last option and Ende take clicks where they are on
    # the screen.
    absolute = {key: (client[0] + x, client[1] + y, w, h) for key, (x, y, w, h) in placed.items()}
    lst = accessible.find(app, "Begriffe", "list")
    click_at(s, absolute[("radio button", "löschen")])
    wait_for(what + ": the list enabled by a click on löschen",
             lambda: lst.getState().contains(accessible._pyatspi.STATE_ENABLED))
    click_at(s, absolute[("push button", "Ende")])
    check_equal(s.wait_exit(), 0, what + ": exit status after a click on Ende")
    check_equal(s.data(), file_bytes(THREE), what + ": the data file")


def table(binary, kind, screen):
    """Every text size in one session: each row starts the program anew."""
    failed = []
    with Session(binary, kind, accessibility=True, data=file_bytes(THREE), screen=screen + "x24") as s:
        for case in rows(screen):
            try:
                row(s, *case)
            except GuiTestFailure as failure:
                print("FAILED %s: %s" % (" ".join(map(str, case)), failure))
                failed.append(" ".join(map(str, case)))
            finally:
                if s.app and s.app.poll() is None:
                    s._stop(s.app)
    check(not failed, "rows failed: " + ", ".join(failed))


def screen_1024x768(binary):
    table(binary, "x11-wm", "1024x768")


def screen_1920x1080(binary):
    table(binary, "x11-wm", "1920x1080")


def kwin_1024x768(binary):
    # KWin's virtual screen is 1024 by 768.
    table(binary, "kwin", "1024x768")


RUNS = {f.__name__: f for f in (screen_1024x768, screen_1920x1080, kwin_1024x768)}

if __name__ == "__main__":
    sys.exit(main(RUNS))
