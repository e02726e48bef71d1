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

Usage: test_wayland.py PROGRAM smoke
"""

import sys

import accessible
from gi.repository import GLib
from termika_gui import Session, check_equal, file_bytes, main, wait_for

THREE = [
    ("Zebra", "gestreiftes Pferd Afrikas"),
    ("Apfel", "Kernobst"),
    ("Maus", "kleines Nagetier"),
]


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


if __name__ == "__main__":
    sys.exit(main({"smoke": smoke}))
