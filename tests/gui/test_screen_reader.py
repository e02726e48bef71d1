#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What the Orca screen reader says while Termika is worked by the keyboard.

Orca runs as a real client in the session (Xvfb, openbox, a private session
bus and accessibility bus), its speech written to a log by speech-dispatcher.
Each step waits for the phrases it expects; the keys Orca echoes may come
between them.

The run "deletions" deletes five entries from the keyboard, one after the
other: Return on the entry names the button "Löschung vornehmen" with the
term it will delete; after each confirmation Orca must name the window and
the button that has the focus, and nothing of the list or the term, the
same words every time.

Usage: test_screen_reader.py PROGRAM {speech|deletions}
"""

import sys

import accessible
from screen_reader import ScreenReader
from termika_gui import THREE, Session, check, check_equal, file_bytes, main, wait_for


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
        check(not any(line.startswith("Maus ") for line in said), "Orca reads the padding spaces: %r" % said)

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
        box = wait_for("the question Sätze speichern",
                       lambda: dict(accessible.windows(app)).get("Sätze speichern"))
        accessible.do_action(accessible.find(box, "Abbrechen", "push button"), "Press")
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        check_equal(s.data(), file_bytes(THREE), "contents of begriffe.txt after Abbrechen")


SIX = THREE + [("Igel", "stachlig"), ("Dachs", "Marder"), ("Hase", "Langohr")]


def deletions(binary):
    with Session(binary, "x11-wm", accessibility=True, data=file_bytes(SIX)) as s, ScreenReader(s) as orca:
        orca.set_mark()
        s.start()
        s.wait_ready()
        orca.wait_for_phrase("Termika Rahmen.", "Begriff Text.")
        s.key("Tab", "Tab")
        orca.wait_for_phrase("Wählen Sie.", "erfassen.")
        s.key("Down", "Down")
        orca.wait_for_phrase("löschen.")
        rounds = []
        terms = sorted(t for t, _ in SIX)
        for term in terms[:5]:
            # From the options into the list, whose first entry is loaded.
            s.key("Tab")
            orca.wait_for_phrase("Begriffe.")
            s.key("Return")
            # Loaded for deletion: the term is heard with the button.
            said = orca.wait_for_phrase("Löschung vornehmen Druckknopf.", term + ".")
            check_equal(said[-2:], ["Löschung vornehmen Druckknopf.", term + "."], "announcement after the loading")
            s.key("alt+e")
            orca.wait_for_phrase("Wollen Sie diesen Datensatz")
            s.key("Return")
            # The box's text is read as in the run speech; on a busy machine
            # Orca may come to the box only when its button has the focus.
            orca.wait_for_phrase("OK Druckknopf.")
            s.key("Return")
            said = orca.wait_for_phrase("Termika Rahmen.", "Ende Druckknopf.")
            # What follows is the next step's: the group of options, entered
            # from the button with Tab. Nothing of the list comes between.
            s.key("Tab")
            said += orca.wait_for_phrase("Wählen Sie.")
            rounds.append([line.replace(term, "<term>") for line in said])
            after = said[said.index("Ende Druckknopf."):-1]
            check(not any(line.startswith(("Begriffe", "Liste")) or line.rstrip(".") in terms for line in after),
                  "after the deletion of %s Orca names the list: %r" % (term, said))
        check_equal(len(set(map(tuple, rounds))), 1, "announcements after the five deletions: %r" % rounds)
        print("after each deletion: %r" % (rounds[0],))
        orca.stop()
        app = accessible.application(s.env, s.app.pid)
        accessible.do_action(accessible.find(dict(accessible.windows(app))["Termika"], "Ende", "push button"), "Press")
        box = wait_for("the question Sätze speichern", lambda: dict(accessible.windows(app)).get("Sätze speichern"))
        accessible.do_action(accessible.find(box, "Abbrechen", "push button"), "Press")
        check_equal(s.wait_exit(), 0, "Termika's exit status")


if __name__ == "__main__":
    sys.exit(main({"speech": speech, "deletions": deletions}))
