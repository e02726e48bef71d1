#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Termika on Qt's wayland platform under a headless weston.

A headless compositor has no keyboard or pointer, and it never activates the
window; the program must read its file all the same. The test works through
the accessibility bus, which serves Wayland programs as well: it reads the
list, enters a record through the text boxes' editable text, presses the
buttons through their accessible action and answers the save question with
its OK button's action.

Under KWin, whose scripting tells where it put each window, every message
box must be a child of the main window for the compositor (its transient
parent) and stand centred over it, hiding none of the window's buttons and
options: the first message of a run without a file, a confirmation, the
save question and the question whether to restore the changes a killed run
left.

Under KWin as well, a second start on the same file brings the first run's
window to the front: a plain Wayland window (token_window) covers it and
has the focus, and hands out the activation token a launcher would give
the second start. Without a token KWin keeps the focus where it is; with
it, the first run's window, or the box above it, becomes the active one.

Usage: test_wayland.py PROGRAM {smoke|boxes_over_window|second_start_raises}
"""

import os
import re
import select
import subprocess
import sys

import accessible
from gi.repository import GLib
from termika_gui import STEP_TIMEOUT, THREE, GuiTestFailure, Session, check, check_equal, file_bytes, main, wait_for


def press(root, caption):
    button = wait_for("the button " + repr(caption), lambda: accessible.find(root, caption, "push button"))
    accessible.do_action(button, "Press")


def message_box(app):
    def probe():
        boxes = [w for _, w in accessible.windows(app) if accessible.role(w) in ("alert", "dialog")]
        return boxes[0] if boxes else None
    box = wait_for("a message box", probe)
    return box, box.name, [t for t in accessible.texts(box) if t]


def wait_closed(app, box_title):
    def closed():
        try:
            return all(accessible.role(w) not in ("alert", "dialog") for _, w in accessible.windows(app))
        except GLib.Error as error:
            # The box went while the probe was asking for it: what this waits for.
            if "No such object path" in str(error):
                return True
            raise
    wait_for("the closing of " + repr(box_title), closed)


def smoke(binary):
    # Text written through the accessibility interface passes the same
    # filter as typed text: the line break becomes a space.
    term, written, explanation = "Weißdorn", "Strauch mit Dornen,\r\nblüht im Mai", "Strauch mit Dornen, blüht im Mai"
    with Session(binary, "wayland", data=file_bytes(THREE)) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        window = wait_for("the window", lambda: dict(accessible.windows(app)).get("Termika"))
        expected = ["Apfel", "Maus", "Zebra"]
        wait_for("the three terms in the list",
                 lambda: accessible.list_items(accessible.find(window, "Begriffe", "list")) == expected)

        for name, text in (("Begriff", term), ("Erklärung", written)):
            box = accessible.find(window, name, "text")
            box.queryEditableText().setTextContents(text)
        press(window, "Erfasste Daten übernehmen")
        box, title, texts = message_box(app)
        check_equal((title, texts), ("Termika", ["Datensatz zum Begriff %s wurde übernommen!" % term]),
                    "confirmation")
        press(box, "OK")
        wait_closed(app, title)

        press(window, "Ende")
        box, title, texts = message_box(app)
        check_equal((title, texts), ("Sätze speichern", ["Sollen die Datensätze gespeichert werden"]), "question")
        press(box, "OK")
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        check_equal(s.data(), file_bytes(THREE + [(term, explanation)]), "contents of begriffe.txt")


def client_offset(frame, window):
    """Where the main window's client area begins inside the compositor's
    frame of it: the frame's sides and bottom are alike, the title bar is on
    top."""
    _, _, width, height = accessible.extents(window)
    side = (frame[2] - width) / 2
    return frame[0] + side, frame[1] + frame[3] - height - side


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def check_controls_seen(s, pid, title, frame, box):
    """The box hides none of the main window's buttons and options: a box
    speaks of them ("Programm abbrechen", the modes), and its user must see
    them to answer it."""
    app = accessible.application(s.env, pid)
    # The first box bears the window's title as well.
    window = next((w for name, w in accessible.windows(app) if name == "Termika" and accessible.role(w) == "frame"),
                  None)
    check(window is not None, "no window Termika beside the message %r" % title)
    x0, y0 = client_offset(frame, window)
    for control in accessible.find_all(window, "push button") + accessible.find_all(window, "radio button"):
        x, y, w, h = accessible.extents(control)
        check(not overlap((x0 + x, y0 + y, w, h), box), "message %r hides %r" % (title, control.name))


def offset_from_centre(main_frame, box_frame):
    (x, y, w, h), (bx, by, bw, bh) = main_frame, box_frame
    return abs(bx + bw / 2 - (x + w / 2)), abs(by + bh / 2 - (y + h / 2))


def check_over_window(s, pid, title):
    """The box title of the program pid is the compositor's child of the
    main window and centred over it, and hides none of its buttons and
    options; returns both frames."""
    def probe():
        # A window the compositor has not mapped yet has no size.
        windows = [w for w in s.compositor_windows() if w["pid"] == pid and w["frame"][2] > 0]
        main_windows = [w for w in windows if w["caption"] == "Termika" and w["parent"] is None]
        boxes = [w for w in windows if w["parent"] is not None or w["caption"] != "Termika"]
        return (main_windows[0], boxes) if main_windows and boxes else None
    main_window, boxes = wait_for("the message box %r in the compositor" % title, probe)
    check_equal([(b["parent"], b["parentPid"]) for b in boxes], [("Termika", pid)],
                "parent window of the message %r" % title)
    # A compositor may settle a new box in more than one step.
    seen = [(main_window, boxes)]

    def centred():
        seen.append(probe() or seen[-1])
        main, (box, *_) = seen[-1]
        return all(d <= 2 for d in offset_from_centre(main["frame"], box["frame"]))
    try:
        wait_for("the message %r centred over the window" % title, centred, timeout=5)
    except GuiTestFailure:
        pass
    main_window, boxes = seen[-1]
    check(all(d <= 2 for d in offset_from_centre(main_window["frame"], boxes[0]["frame"])),
          "message %r not over the window %r: %r" % (title, main_window["frame"], boxes[0]["frame"]))
    check_controls_seen(s, pid, title, main_window["frame"], boxes[0]["frame"])
    print("%s: window %r, message %r" % (title, main_window["frame"], boxes[0]["frame"]))
    return main_window["frame"], boxes[0]["frame"]


def commit_over_window(s, app, window):
    """Takes Igel into the table: its confirmation must stand over the window."""
    for name, text in (("Begriff", "Igel"), ("Erklärung", "stachlig")):
        accessible.find(window, name, "text").queryEditableText().setTextContents(text)
    press(window, "Erfasste Daten übernehmen")
    box, title, texts = message_box(app)
    check_over_window(s, s.app.pid, texts[0])
    press(box, "OK")
    wait_closed(app, title)


def boxes_over_window(binary, kind="kwin"):
    with Session(binary, kind) as s:
        # No file yet: the first box comes right after the window is shown.
        s.start()
        app = accessible.application(s.env, s.app.pid)
        box, title, texts = message_box(app)
        check_equal(texts, ["Es ist noch keine Datei angelegt worden"], "first message")
        check_over_window(s, s.app.pid, "Es ist noch keine Datei angelegt worden")
        press(box, "OK")
        wait_closed(app, title)

        window = wait_for("the window", lambda: dict(accessible.windows(app)).get("Termika"))
        commit_over_window(s, app, window)

        press(window, "Ende")
        box, title, texts = message_box(app)
        check_over_window(s, s.app.pid, title)
        press(box, "OK")
        check_equal(s.wait_exit(), 0, "Termika's exit status")

        # A copy of unsaved changes, as a killed run leaves it: the question
        # whether to restore them is the first thing the next run shows.
        with open(os.path.join(s.work, ".begriffe.txt.ungespeichert"), "wb") as f:
            f.write(file_bytes(THREE))
        s.start()
        app = accessible.application(s.env, s.app.pid)
        box, title, texts = message_box(app)
        check_over_window(s, s.app.pid, "Wiederherstellen")
        press(box, "Nein")
        wait_closed(app, title)
        window = wait_for("the window", lambda: dict(accessible.windows(app)).get("Termika"))
        press(window, "Ende")
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        check_equal(s.data(), file_bytes([("Igel", "stachlig")]), "contents of begriffe.txt")


class TokenWindow:
    """The covering window of token_window in session s."""

    def __init__(self, s, title):
        self.proc = subprocess.Popen([os.environ["TERMIKA_TOKEN_WINDOW"], title], env=s.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=open(os.path.join(s.dir, "token.log"), "wb"),
                                     start_new_session=True, text=True)
        s.processes.append(self.proc)
        check_equal(self._line(), "shown", "token_window")

    def _line(self):
        ready, _, _ = select.select([self.proc.stdout], [], [], STEP_TIMEOUT)
        check(ready, "token_window does not answer")
        return self.proc.stdout.readline().strip()

    def close(self):
        Session._stop(self.proc)

    def token(self):
        self.proc.stdin.write("\n")
        self.proc.stdin.flush()
        return self._line()


def active(s):
    """KWin's active window as (caption, pid, whether it is a box over another window)."""
    found = [w for w in s.compositor_windows() if w["active"]]
    # KWin tells windows of the same caption apart by a number behind it.
    caption = re.sub(r" <\d+>$", "", found[0]["caption"]) if found else None
    return (caption, found[0]["pid"], found[0]["parent"] is not None) if found else None


def second_start_with_and_without_token(s, cover, target, what):
    """B without a token, then with one from the covering window; returns the token."""
    b = s.spawn_program(log="ohne-token.log")
    check_equal(s.wait_exit(proc=b), 0, "exit status of the second start without a token")
    # Without a token KWin lets nobody take the focus from the window in use.
    check_equal(active(s), ("Decke", cover.proc.pid, False), "active window after the start without a token")
    token = cover.token()
    check(token != "-", "KWin gives the active cover window Decke no token")
    b = s.spawn_program(extra_env={"XDG_ACTIVATION_TOKEN": token}, log="mit-token.log")
    check_equal(s.wait_exit(proc=b), 0, "exit status of the second start with a token")
    wait_for(what + " as the active window", lambda: active(s) == target)
    return token


def second_start_raises(binary):
    with Session(binary, "kwin", data=file_bytes(THREE)) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        window = wait_for("the window", lambda: dict(accessible.windows(app)).get("Termika"))
        wait_for("the active window Termika", lambda: active(s) == ("Termika", s.app.pid, False))
        cover = TokenWindow(s, "Decke")
        wait_for("the active cover window Decke", lambda: active(s) == ("Decke", cover.proc.pid, False))
        token = second_start_with_and_without_token(s, cover, ("Termika", s.app.pid, False), "the window Termika")
        print("without a token the cover window Decke stays active; with the token %r Termika becomes active" % token)
        press(window, "Ende")
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        cover.close()

        # A run whose first box is open (no file yet): the box comes to the front.
        os.remove(s.data_path)
        s.start()
        app = accessible.application(s.env, s.app.pid)
        box, title, texts = message_box(app)
        wait_for("the active message", lambda: active(s) == ("Termika", s.app.pid, True))
        cover = TokenWindow(s, "Decke")
        wait_for("the active cover window Decke", lambda: active(s) == ("Decke", cover.proc.pid, False))
        token = second_start_with_and_without_token(s, cover, ("Termika", s.app.pid, True), "the message")
        print("with the token %r the message over Termika becomes active" % token)
        press(box, "OK")
        wait_closed(app, title)
        window = wait_for("the window", lambda: dict(accessible.windows(app)).get("Termika"))
        press(window, "Ende")
        check_equal(s.wait_exit(), 0, "Termika's exit status")


if __name__ == "__main__":
    sys.exit(main({"smoke": smoke, "boxes_over_window": boxes_over_window, "second_start_raises": second_start_raises}))
