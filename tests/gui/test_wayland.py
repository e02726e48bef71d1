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
from termika_gui import Session, check_equal, file_bytes, main, wait_for

THREE = [
    ("Zebra", "gestreiftes Pferd Afrikas"),
    ("Apfel", "Kernobst"),
    ("Maus", "kleines Nagetier"),
]


def press(root, caption):
    button = wait_for("die Schaltfläche " + repr(caption), lambda: accessible.find(root, caption, "push button"))
    accessible.do_action(button, "Press")


def message_box(app):
    def probe():
        boxes = [w for _, w in accessible.windows(app) if accessible.role(w) in ("alert", "dialog")]
        return boxes[0] if boxes else None
    box = wait_for("ein Meldungsfenster", probe)
    return box, box.name, [t for t in accessible.texts(box) if t]


def wait_closed(app, box_title):
    wait_for("das Schließen von " + repr(box_title),
             lambda: all(accessible.role(w) not in ("alert", "dialog") for _, w in accessible.windows(app)))


def smoke(binary):
    # Text written through the accessibility interface passes the same
    # filter as typed text: the line break becomes a space.
    term, written, explanation = "Weißdorn", "Strauch mit Dornen,\r\nblüht im Mai", "Strauch mit Dornen, blüht im Mai"
    with Session(binary, "wayland", data=file_bytes(THREE)) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        window = wait_for("das Fenster", lambda: dict(accessible.windows(app)).get("Termika"))
        expected = ["Apfel", "Maus", "Zebra"]
        wait_for("die drei Begriffe in der Liste",
                 lambda: accessible.list_items(accessible.find(window, "Begriffe", "list")) == expected)

        for name, text in (("Begriff", term), ("Erklärung", written)):
            box = accessible.find(window, name, "text")
            box.queryEditableText().setTextContents(text)
        press(window, "Erfasste Daten übernehmen")
        box, title, texts = message_box(app)
        check_equal((title, texts), ("Termika", ["Datensatz zum Begriff %s wurde übernommen!" % term]),
                    "Bestätigung")
        press(box, "OK")
        wait_closed(app, title)

        press(window, "Ende")
        box, title, texts = message_box(app)
        check_equal((title, texts), ("Sätze speichern", ["Sollen die Datensätze gespeichert werden"]), "Frage")
        press(box, "OK")
        check_equal(s.wait_exit(), 0, "Rückgabewert von Termika")
        check_equal(s.data(), file_bytes(THREE + [(term, explanation)]), "Inhalt von begriffe.txt")


if __name__ == "__main__":
    sys.exit(main({"smoke": smoke}))
