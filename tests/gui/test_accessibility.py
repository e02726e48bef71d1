#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What a screen reader finds in Termika, read through the accessibility bus.

The program runs in Xvfb under openbox with a private session bus and the
accessibility bus. The test reads the names of the window's controls, the
title and text of two message boxes, and follows the focus through the
window with the Tab key.

The run "entries_and_focus" reads what a screen reader needs to work the
modes Ändern and Löschen: the window's role, the group of the options, the
list's entries and their action, and the focus after every message box.
A box tells of its text and caret while it has the focus (typed or written
by the program); a box the program fills while the focus is elsewhere
stays silent and is read when the focus gets there.

The run "focus_after_deletion" deletes an entry from the keyboard and
follows what the focus events tell after each box: every focus change is
told once, for the control that has the focus, and a list entry counts as
focused only while the list has the focus.

Usage: test_accessibility.py PROGRAM {controls|entries_and_focus|focus_after_deletion}
"""

import sys

import accessible
from termika_gui import THREE, GuiTestFailure, Session, check, check_equal, file_bytes, main, wait_for

CONTROLS = [
    ("text", "Begriff"),
    ("text", "Erklärung"),
    ("list", "Begriffe"),
    ("panel", "Wählen Sie"),
    ("push button", "Programm abbrechen"),
    ("push button", "Ende"),
    ("radio button", "erfassen"),
    ("radio button", "ändern"),
    ("radio button", "löschen"),
]

OPTION_AENDERN = (2880 // 15 + 30, 5280 // 15 + 8)

# Tab stops in ascending TabIndex, from the term box on, where the focus
# starts. Disabled controls and the options of the group that are not
# selected are no stops (the arrow keys move within the group).
TAB_ORDER_ERFASSEN = [
    ("text", "Begriff"),             # 5
    ("text", "Erklärung"),           # 7
    ("radio button", "erfassen"),    # 9; the list (10) is disabled
    ("push button", "Programm abbrechen"),  # 0
    ("push button", "Ende"),         # 1
    ("text", "Begriff"),
]


def focused(app):
    """The control with the keyboard focus, as (role, name)."""
    pyatspi = accessible._pyatspi
    found = [acc for acc in accessible.descendants(app) if acc.getState().contains(pyatspi.STATE_FOCUSED)]
    # A list reports the focus on its current entry as well, and that entry
    # may keep the state after the list has lost the focus.
    controls = [acc for acc in found if accessible.role(acc) != "list item"]
    if not controls and found:
        controls = [found[0].parent]
    return (accessible.role(controls[0]), controls[0].name) if controls else None


def follow_tabs(session, app, order):
    wait_focus(app, order[0])
    for expected in order[1:]:
        session.key("Tab")
        try:
            wait_for("the focus on %r" % (expected,), lambda: focused(app) == expected, timeout=5)
        except GuiTestFailure:
            raise GuiTestFailure("Tab leads not to %r but to %r" % (expected, focused(app)))


def wait_focus(app, expected):
    try:
        wait_for("the focus on %r" % (expected,), lambda: focused(app) == expected)
    except GuiTestFailure:
        raise GuiTestFailure("the focus is not on %r but on %r" % (expected, focused(app)))


def message_box(session, app):
    """Title, texts and buttons of the message box now open, as read aloud."""
    session.wait_message_box()

    def probe():
        boxes = [w for _, w in accessible.windows(app) if accessible.role(w) in ("alert", "dialog")]
        return boxes[0] if boxes else None
    box = wait_for("the message box on the accessibility bus", probe)
    buttons = [b.name for b in accessible.find_all(box, "push button")]
    return box.name, [t for t in accessible.texts(box) if t], buttons


def controls(binary):
    with Session(binary, "x11-wm", accessibility=True) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)

        check_equal(message_box(s, app), ("Termika", ["Es ist noch keine Datei angelegt worden"], ["OK"]),
                    "message at a start without a file")
        s.key("Return")
        s.wait_ready()

        window = wait_for("the window", lambda: dict(accessible.windows(app)).get("Termika"))
        found = [(accessible.role(a), a.name) for a in accessible.descendants(window)
                 if accessible.role(a) != "label"]
        check_equal(found, CONTROLS, "controls with their names")
        labels = [a.name for a in accessible.descendants(window) if accessible.role(a) == "label"]
        check_equal(labels, ["Begriff", "Erklärung", "Begriffe"], "labels")

        follow_tabs(s, app, TAB_ORDER_ERFASSEN)

        # A pending entry renames the buttons; a screen reader hears the new captions.
        s.type("Öse")
        s.key("Tab")
        s.type("Ring für Haken")
        wait_for("the new captions",
                 lambda: accessible.find(window, "Erfasste Daten übernehmen", "push button") is not None
                 and accessible.find(window, "Erfassung abbrechen", "push button") is not None)
        s.key("alt+e")
        check_equal(message_box(s, app), ("Termika", ["Datensatz zum Begriff Öse wurde übernommen!"], ["OK"]),
                    "confirmation of the entry")
        s.key("Return")
        s.wait_ready()

        # The switch to Ändern leaves the focus on the clicked option; now the
        # list is a stop and the disabled boxes are none.
        s.click(*OPTION_AENDERN)
        follow_tabs(s, app, [
            ("radio button", "ändern"),             # 3
            ("list", "Begriffe"),                   # 10
            ("push button", "Programm abbrechen"),  # 0
            ("push button", "Ende"),                # 1
            ("radio button", "ändern"),
        ])
        items = accessible.list_items(accessible.find(window, "Begriffe", "list"))
        # The entry shows the term at full width; its name carries no padding.
        check_equal(items, ["Öse"], "entries of the list")

        s.key("alt+a")
        check_equal(message_box(s, app),
                    ("Sätze speichern", ["Sollen die Datensätze gespeichert werden"], ["OK", "Abbrechen"]),
                    "question on quitting")
        s.key("Escape")
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        check_equal(s.data(), None, "begriffe.txt after Abbrechen")


TEXT_NEWS = ("object:text-changed", "object:text-caret-moved")


def text_news(events):
    """The boxes that told of their text or caret, in order, once each."""
    boxes = []
    for event in events:
        if event[0].startswith(TEXT_NEWS) and event[2] not in boxes:
            boxes.append(event[2])
    return boxes


def focus_event(events, expected, start=0):
    """The position of the first focus event for the expected control from
    start on, or None."""
    for i in range(start, len(events)):
        e = events[i]
        if e[0] == "object:state-changed:focused" and e[3] == 1 and (e[1], e[2]) == expected:
            return i
    return None


def answer_and_wait_focus(session, app, events, expected):
    """Answers the open message box with Return; then the focus must be
    announced on the expected control after the window is active again,
    which is what a screen reader speaks after the box."""
    mark = events.mark()
    session.answer_message_box("Return")
    session.wait_ready()

    def announced():
        since = events.since(mark)
        active = [i for i, e in enumerate(since) if e[0] == "window:activate" and e[2] == "Termika"]
        return active and focus_event(since, expected, active[-1]) is not None
    try:
        wait_for("the report of the focus on %r" % (expected,), announced, timeout=5)
    except GuiTestFailure:
        raise GuiTestFailure("after the message box the focus is not reported on %r: %r"
                             % (expected, events.since(mark)))
    wait_focus(app, expected)
    # What the program told from the answer to that focus.
    since = events.since(mark)
    active = [i for i, e in enumerate(since) if e[0] == "window:activate" and e[2] == "Termika"][-1]
    return since[:focus_event(since, expected, active)]


def entries_and_focus(binary):
    with Session(binary, "x11-wm", accessibility=True, data=file_bytes(THREE)) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        pyatspi = accessible._pyatspi
        events = accessible.EventLog(s.env, ["window:activate", "object:state-changed:focused"] + list(TEXT_NEWS))
        s.wait_ready()
        window = wait_for("the window", lambda: dict(accessible.windows(app)).get("Termika"))
        check_equal(accessible.role(window), "frame", "role of the window")

        for option in ("erfassen", "ändern", "löschen"):
            radio = accessible.find(window, option, "radio button")
            check_equal(accessible.relation_targets(radio, pyatspi.RELATION_LABELLED_BY), [("panel", "Wählen Sie")],
                        "label of the option " + option)

        # Erfassen: after the confirmation the focus is back in the term box.
        # Typing tells; emptying the term box before the focus comes back to
        # it does not. (Whether the explanation has the focus again while it
        # is emptied depends on when the window manager activates the window.)
        mark = events.mark()
        s.type("Igel")
        wait_for("the news of the typing", lambda: text_news(events.since(mark)) == ["Begriff"])
        s.key("Tab")
        s.type("stachliges Säugetier")
        s.key("alt+e")
        s.wait_message_box()
        told = text_news(answer_and_wait_focus(s, app, events, ("text", "Begriff")))
        check("Begriff" not in told, "the emptied box Begriff reports before its focus: %r" % told)

        # Ändern: the entries are named by their terms without the padding.
        s.key("Tab", "Tab", "Down")
        wait_focus(app, ("radio button", "ändern"))
        lst = accessible.find(window, "Begriffe", "list")
        check_equal(accessible.list_items(lst), ["Apfel", "Igel", "Maus", "Zebra"], "entries of the list")

        # The entry's action loads it, as a double-click does.
        maus = [e for e in accessible.children(lst) if e.name == "Maus"][0]
        mark = events.mark()
        accessible.do_action(maus, "Press")
        begriff = accessible.find(window, "Begriff", "text")
        wait_for("Maus in the box Begriff", lambda: accessible.text_of(begriff) == "Maus".ljust(20))
        wait_focus(app, ("text", "Begriff"))
        # Loaded while the focus was on the option: read when it arrives.
        wait_for("the report of the focus on Begriff",
                 lambda: focus_event(events.since(mark), ("text", "Begriff")) is not None)
        since = events.since(mark)
        check_equal(text_news(since[:focus_event(since, ("text", "Begriff"))]), [],
                    "boxes that report their text or caret while the entry is loaded")
        check(maus.getState().contains(pyatspi.STATE_SELECTED), "Maus is not selected")

        # After the confirmation of the change the focus is in the list.
        s.key("alt+e")
        s.wait_message_box()
        answer_and_wait_focus(s, app, events, ("list", "Begriffe"))

        # The question on quitting: OK saves; the program ends.
        s.key("alt+a")
        s.answer_message_box("Return")
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        check_equal(s.data(), file_bytes(THREE + [("Igel", "stachliges Säugetier")]), "contents of begriffe.txt")


def focus_news(events):
    """The focus events among events, as (role, name)."""
    return [(e[1], e[2]) for e in events if e[0] == "object:state-changed:focused" and e[3] == 1]


def focused_items(app):
    pyatspi = accessible._pyatspi
    return [acc.name for acc in accessible.descendants(app)
            if accessible.role(acc) == "list item" and acc.getState().contains(pyatspi.STATE_FOCUSED)]


def focus_after_deletion(binary):
    with Session(binary, "x11-wm", accessibility=True, data=file_bytes(THREE)) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        events = accessible.EventLog(s.env, ["window:activate", "object:state-changed:focused"])
        s.wait_ready()
        # To the options, on to löschen, into the list: Apfel is its entry.
        s.key("Tab", "Tab", "Down", "Down")
        wait_focus(app, ("radio button", "löschen"))
        mark = events.mark()
        s.key("Tab")
        wait_focus(app, ("list", "Begriffe"))
        wait_for("the focus on Apfel", lambda: focused_items(app) == ["Apfel"])
        s.key("Return")
        wait_focus(app, ("push button", "Löschung vornehmen"))
        wait_for("no entry focused any more", lambda: focused_items(app) == [])
        s.key("alt+e")
        s.answer_message_box("Return")
        s.wait_message_box()
        told = answer_and_wait_focus(s, app, events, ("push button", "Ende"))
        since = events.since(mark)
        active = [i for i, e in enumerate(since) if e[0] == "window:activate" and e[2] == "Termika"][-1]
        check_equal(focus_news(since[active:]), [("push button", "Ende")],
                    "focus reports after the message box (before: %r)" % (told,))
        check_equal(focused_items(app), [], "focused entries while Ende has the focus")
        s.key("alt+e")
        s.answer_message_box("Escape")
        check_equal(s.wait_exit(), 0, "Termika's exit status")


if __name__ == "__main__":
    sys.exit(main({"controls": controls, "entries_and_focus": entries_and_focus,
                   "focus_after_deletion": focus_after_deletion}))
