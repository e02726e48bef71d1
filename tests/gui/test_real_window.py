#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The built program in a real X session, driven by real key and mouse events.

Each run starts Termika in a fresh directory, answers the real message boxes
by their keys, and then checks the titles of the boxes that appeared and the
data file byte for byte.

Usage: test_real_window.py PROGRAM RUN
"""

import os
import sys

import accessible
from termika_gui import Session, check_equal, file_bytes, main, wait_for

THREE = [
    ("Zebra", "gestreiftes Pferd Afrikas"),
    ("Apfel", "Kernobst"),
    ("Maus", "kleines Nagetier"),
]

# Logical pixels in the window's client area, from the layout in twips.
OPTION_AENDERN = (2880 // 15 + 30, 5280 // 15 + 8)
FIRST_LIST_ENTRY = (3240 // 15 + 20, 1800 // 15 + 7)


def finish(session, titles, expected_titles, expected_data):
    check_equal(session.wait_exit(), 0, "Rückgabewert von Termika")
    check_equal(titles, expected_titles, "Titel der Meldungsfenster")
    check_equal(session.data(), expected_data, "Inhalt von begriffe.txt")


def add_and_end(binary, kind, term, explanation):
    with Session(binary, kind, data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        s.type(term)
        s.key("Tab")
        s.type(explanation)
        s.key("alt+e")
        titles = [s.answer_message_box("Return")]
        s.wait_ready()
        s.key("alt+e")
        titles.append(s.answer_message_box("Return"))
        finish(s, titles, ["Termika", "Sätze speichern"], file_bytes(THREE + [(term, explanation)]))


def add_with_umlauts(binary):
    # Under a window manager the window is activated again after every
    # message box; the file must still be read only once.
    add_and_end(binary, "x11-wm", "Größe", "Maß für Länge, Höhe oder Übermaß")


def start_without_file(binary):
    term, explanation = "Öl", "Schmierstoff für Getriebe"
    with Session(binary, "x11-wm") as s:
        s.start()
        titles = [s.answer_message_box("Return")]
        s.wait_ready()
        s.type(term)
        s.key("Tab")
        s.type(explanation)
        s.key("alt+e")
        titles.append(s.answer_message_box("Return"))
        s.wait_ready()
        s.key("alt+e")
        titles.append(s.answer_message_box("Return"))
        finish(s, titles, ["Termika", "Termika", "Sätze speichern"], file_bytes([(term, explanation)]))
        check_equal(len(s.data()), 78, "Länge von begriffe.txt")


def close_through_frame_cancel(binary):
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        s.type("Igel")
        s.key("Tab")
        s.type("stachliges Säugetier")
        s.key("alt+e")
        titles = [s.answer_message_box("Return")]
        s.wait_ready()
        s.close_through_frame()
        # Abbrechen is the box's escape button.
        titles.append(s.answer_message_box("Escape"))
        finish(s, titles, ["Termika", "Sätze speichern"], file_bytes(THREE))


def close_through_frame_unchanged(binary):
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        s.close_through_frame()
        s.wait_exit()
        finish(s, [], [], file_bytes(THREE))


def change_keeps_place(binary):
    changed = "Frucht des Apfelbaums, süß oder säuerlich"
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        # Without a pending entry the switch asks nothing.
        s.click(*OPTION_AENDERN)
        # The list is sorted: its first entry is Apfel, the file's second record.
        s.click(*FIRST_LIST_ENTRY, repeat=2)
        # The double-click leaves the focus in the term box; Tab selects the
        # whole explanation, which the typed text then replaces.
        s.key("Tab")
        s.type(changed)
        s.key("alt+e")
        titles = [s.answer_message_box("Return")]
        s.wait_ready()
        s.key("alt+e")
        titles.append(s.answer_message_box("Return"))
        expected = [THREE[0], ("Apfel", changed), THREE[2]]
        finish(s, titles, ["Datemsatzänderung", "Sätze speichern"], file_bytes(expected))


def keyboard_change_and_delete(binary):
    # Ändern and Löschen without a mouse: the options by the arrow keys, the
    # list by Tab, an entry loaded by Return.
    changed = "Frucht des Apfelbaums"
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        # Tab twice from the term box reaches the options at "erfassen"; Down
        # selects "ändern", which asks nothing while nothing is pending.
        s.key("Tab", "Tab", "Down")
        # Tab reaches the list with its first entry, Apfel, selected; Return
        # loads it and leaves the focus in the term box.
        s.key("Tab", "Return", "Tab")
        s.type(changed)
        s.key("alt+e")
        titles = [s.answer_message_box("Return")]
        s.wait_ready()
        # After the change the focus is in the list; Shift+Tab goes back to
        # "ändern", Down selects "löschen", Tab reaches the list again.
        s.key("shift+Tab", "Down", "Tab")
        # The second entry is Maus; Return loads it with the focus on cmdEnde.
        s.key("Down", "Return")
        s.key("alt+e")
        titles.append(s.answer_message_box("Return"))
        titles.append(s.answer_message_box("Return"))
        s.wait_ready()
        s.key("alt+a")
        titles.append(s.answer_message_box("Return"))
        finish(s, titles, ["Datemsatzänderung", "Löschung eines Datensatzes", "Datemsatlöschung", "Sätze speichern"],
               file_bytes([THREE[0], ("Apfel", changed)]))


def access_key_at_once(binary):
    # A text expander or a fast typist: the keys after Alt+E come 15 ms
    # apart. The access key acts when it is pressed, so they go to the
    # confirmation, never into the term box.
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        s.type("Frucht")
        s.key("Tab")
        s.type("süß und rund")
        s.key("alt+e", "x", "y", "z", delay=15)
        titles = [s.answer_message_box("Return")]
        s.wait_ready()
        s.key("alt+e")
        titles.append(s.answer_message_box("Return"))
        finish(s, titles, ["Termika", "Sätze speichern"], file_bytes(THREE + [("Frucht", "süß und rund")]))


def bare_server_start(binary):
    # Without a window manager nobody activates the window; the file must be
    # read all the same.
    with Session(binary, "x11-bare", accessibility=True, data=file_bytes(THREE)) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        # The list shows the terms sorted; a screen reader gets them without
        # the padding of the field.
        expected = ["Apfel", "Maus", "Zebra"]
        wait_for("die drei Begriffe in der Liste",
                 lambda: accessible.list_items(accessible.find(app, "Begriffe", "list")) == expected)
        s.wait_ready()
        s.key("alt+e")
        finish(s, [], [], file_bytes(THREE))


def bare_server_access_keys(binary):
    # Without a window manager nobody gives the window the focus back when a
    # message box closes; its access keys must still work afterwards.
    add_and_end(binary, "x11-bare", "Weg", "Strecke zwischen zwei Orten")


def scale_factor_two(binary):
    # On a high-density screen the window scales as a whole: twice the
    # client size, every control in its place. TERMIKA_SCREENSHOT names a
    # file for a picture of it, with the longer captions of a pending entry.
    with Session(binary, "x11-wm", accessibility=True, data=file_bytes(THREE),
                 extra_env={"QT_SCALE_FACTOR": "2"}) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        s.wait_ready()
        geometry = s.window_geometry(s.main_window)
        check_equal(geometry[2:], (2 * 549, 2 * 406), "Größe des Fensters bei QT_SCALE_FACTOR=2")
        s.type("Größe")
        s.key("Tab")
        s.type("Maß für Länge, Höhe oder Übermaß")
        picture = os.environ.get("TERMIKA_SCREENSHOT")
        if picture:
            s.screenshot(picture, s.main_window)
        # The second access key may only come once the captions are back.
        s.key("alt+a")
        wait_for("die Beschriftung Programm abbrechen",
                 lambda: accessible.find(app, "Programm abbrechen", "push button") is not None)
        s.key("alt+a")
        finish(s, [], [], file_bytes(THREE))


RUNS = {f.__name__: f for f in (add_with_umlauts, start_without_file, close_through_frame_cancel,
                                 close_through_frame_unchanged, change_keeps_place, keyboard_change_and_delete,
                                 access_key_at_once, bare_server_start,
                                 bare_server_access_keys,
                                 scale_factor_two)}

if __name__ == "__main__":
    sys.exit(main(RUNS))
