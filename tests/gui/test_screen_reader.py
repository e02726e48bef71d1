#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What the Orca screen reader says while Termika is worked by the keyboard.

Orca runs as a real client in the session (Xvfb, openbox, a private session
bus and accessibility bus), its speech written to a log by speech-dispatcher.
Each step waits for the phrases it expects; the keys Orca echoes may come
between them.

Usage: test_screen_reader.py PROGRAM speech
"""

import sys

import accessible
from screen_reader import ScreenReader
from termika_gui import Session, check, check_equal, file_bytes, main, wait_for

THREE = [
    ("Zebra", "gestreiftes Pferd Afrikas"),
    ("Apfel", "Kernobst"),
    ("Maus", "kleines Nagetier"),
]


def speech(binary):
    with Session(binary, "x11-wm", accessibility=True, data=file_bytes(THREE)) as s, ScreenReader(s) as orca:
        orca.set_mark()
        s.start()
        s.wait_ready()
        # The window is a frame, read with its title; the focus is in the term box.
        orca.wait_for_phrase("Termika Rahmen.", "Begriff Text.")

        # Erfassen: the box is read with its title, text and button; after it
        # the window and the term box, where the focus is again.
        s.type("Igel")
        s.key("Tab")
        s.type("stachlig")
        s.key("alt+e")
        orca.wait_for_phrase("Alarm Termika.", "Datensatz zum Begriff Igel wurde übernommen!", "OK Druckknopf.")
        s.key("Return")
        orca.wait_for_phrase("Termika Rahmen.", "Begriff Text.")

        # Entering the options names their group.
        s.key("Tab", "Tab")
        orca.wait_for_phrase("Wählen Sie.", "erfassen.", "ausgewählt Radioknopf")
        s.key("Down")
        orca.wait_for_phrase("Wählen Sie.", "ändern.", "ausgewählt Radioknopf")

        # The list's entries are read by their terms, without the padding.
        s.key("Tab")
        orca.wait_for_phrase("Begriffe.")
        s.key("Down")
        orca.wait_for_phrase("Igel.")
        s.key("Down")
        said = orca.wait_for_phrase("Maus.")
        check(not any(line.startswith("Maus ") for line in said), "Orca liest Leerzeichen mit: %r" % said)

        # Return loads the entry; Alt+E takes the change, and the box is read
        # with its title, text and button.
        s.key("Return")
        s.key("alt+e")
        orca.wait_for_phrase("Alarm Datemsatzänderung.", "geänderter Datensatz zum Begriff Maus wurde übernommen!",
                             "OK Druckknopf.")
        # After the box, the window and the control with the focus.
        s.key("Return")
        orca.wait_for_phrase("Termika Rahmen.", "Begriffe.")

        s.key("alt+a")
        orca.wait_for_phrase("Alarm Sätze speichern.", "Sollen die Datensätze gespeichert werden.", "OK Druckknopf.")
        # The program ends with no screen reader left to talk to: Orca stops
        # first, and the box is answered through its button's action, not by a
        # key, which the toolkit would still be handing to Orca's key listener
        # when the program ends (the sanitizer run finds such leftovers).
        orca.stop()
        app = accessible.application(s.env, s.app.pid)
        box = wait_for("die Frage Sätze speichern",
                       lambda: dict(accessible.windows(app)).get("Sätze speichern"))
        accessible.do_action(accessible.find(box, "Abbrechen", "push button"), "Press")
        check_equal(s.wait_exit(), 0, "Rückgabewert von Termika")
        check_equal(s.data(), file_bytes(THREE), "Inhalt von begriffe.txt nach Abbrechen")


if __name__ == "__main__":
    sys.exit(main({"speech": speech}))
