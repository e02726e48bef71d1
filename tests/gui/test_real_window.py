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

import json
import os
import subprocess
import sys

import accessible
from termika_gui import THREE, Picture, Session, check, check_equal, file_bytes, main, wait_for, wait_for_equal


# Logical pixels in the window's client area, from the layout in twips.
OPTION_AENDERN = (2880 // 15 + 30, 5280 // 15 + 8)
FIRST_LIST_ENTRY = (3240 // 15 + 20, 1800 // 15 + 7)
# Behind the visible word of a loaded term, in its padding.
TERM_PADDING = ((3240 + 3495) // 15 - 8, (360 + 210) // 15)

# The controls that draw a frame, in twips (left, top, width, height), and
# whether the frame runs along the control's top edge: the frame of
# fraAuswahl starts below its caption.
FRAMED = [
    ("txtBegriff", (3240, 360, 3495, 420), True),
    ("txtErklaerung", (3240, 960, 3495, 420), True),
    ("lstBegriffe", (3240, 1800, 1695, 2010), True),
    ("fraAuswahl", (2640, 4560, 2535, 1455), False),
    ("cmdAbbrechen", (120, 5280, 2055, 735), True),
    ("cmdEnde", (6000, 5280, 2175, 735), True),
]


def finish(session, titles, expected_titles, expected_data):
    check_equal(session.wait_exit(), 0, "Termika's exit status")
    check_equal(titles, expected_titles, "titles of the message boxes")
    check_equal(session.data(), expected_data, "contents of begriffe.txt")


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
        check_equal(len(s.data()), 78, "length of begriffe.txt")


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
        wait_for("the three terms in the list",
                 lambda: accessible.list_items(accessible.find(app, "Begriffe", "list")) == expected)
        s.wait_ready()
        s.key("alt+e")
        finish(s, [], [], file_bytes(THREE))


def bare_server_access_keys(binary):
    # Without a window manager nobody gives the window the focus back when a
    # message box closes; its access keys must still work afterwards.
    add_and_end(binary, "x11-bare", "Weg", "Strecke zwischen zwei Orten")


def missing_borders(picture, factor):
    """The edges of framed controls without a border line in the picture.

    A border line is a row or column along the edge of which nearly every
    pixel is darker than the window's background; the frame of fraAuswahl
    is the faintest, a good 15 grey levels below it.
    """
    background = picture.grey(int(2 * factor), int(2 * factor))

    def line_at(positions, span, vertical):
        for p in positions:
            if not 0 <= p < (picture.width if vertical else picture.height):
                continue
            dark = sum(1 for q in span
                       if background - picture.grey(*((p, q) if vertical else (q, p))) >= 12)
            if dark >= 0.9 * len(span):
                return True
        return False

    missing = []
    for name, (left, top, width, height), top_edge in FRAMED:
        x0, y0 = round(left // 15 * factor), round(top // 15 * factor)
        x1, y1 = round((left // 15 + width // 15) * factor) - 1, round((top // 15 + height // 15) * factor) - 1
        inset = round(6 * factor)
        # Along the edge, with the rounded corners left out; the frame's
        # sides are looked at below its caption.
        across = range(x0 + inset, x1 - inset)
        down = range((y0 if top_edge else y0 + (y1 - y0) // 3) + inset, y1 - inset)
        # A style may draw a frame a pixel or two inside the control.
        edges = [("bottom", line_at(range(y1 - 4, y1 + 3), across, False)),
                 ("left", line_at(range(x0 - 2, x0 + 5), down, True)),
                 ("right", line_at(range(x1 - 4, x1 + 3), down, True))]
        if top_edge:
            edges.append(("top", line_at(range(y0 - 2, y0 + 5), across, False)))
        missing += ["%s %s" % (name, edge) for edge, found in edges if not found]
    return missing


def scaled(binary, factor):
    # On a high-density screen the window scales as a whole: the client size
    # times the factor, every control in its place with its frame whole. A
    # picture of it, with the longer captions of a pending entry, goes to
    # TERMIKA_SCREENSHOT_DIR for a look by eye.
    with Session(binary, "x11-wm", accessibility=True, data=file_bytes(THREE),
                 extra_env={"QT_SCALE_FACTOR": str(factor)}) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        s.wait_ready()
        geometry = s.window_geometry(s.main_window)
        check_equal(geometry[2:], (int(factor * 549 + 0.5), int(factor * 406 + 0.5)),
                    "size of the window at QT_SCALE_FACTOR=%s" % factor)
        s.type("Größe")
        s.key("Tab")
        s.type("Maß für Länge, Höhe oder Übermaß")
        wait_for("the caption Erfassung abbrechen",
                 lambda: accessible.find(app, "Erfassung abbrechen", "push button") is not None)
        folder = os.environ.get("TERMIKA_SCREENSHOT_DIR") or s.dir
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "termika-scale-%s.png" % factor)
        s.screenshot(path, s.main_window)
        check_equal(missing_borders(Picture(path), factor), [], "edges without a line at QT_SCALE_FACTOR=%s" % factor)
        # The second access key may only come once the captions are back.
        s.key("alt+a")
        wait_for("the caption Programm abbrechen",
                 lambda: accessible.find(app, "Programm abbrechen", "push button") is not None)
        # In Ändern the list is enabled, its first entry selected, the boxes
        # disabled: the frames must be whole in that look as well.
        s.click(int(OPTION_AENDERN[0] * factor), int(OPTION_AENDERN[1] * factor))
        lst = accessible.find(app, "Begriffe", "list")
        wait_for("the list enabled", lambda: lst.getState().contains(accessible._pyatspi.STATE_ENABLED))
        path = os.path.join(folder, "termika-scale-%s-aendern.png" % factor)
        s.screenshot(path, s.main_window)
        check_equal(missing_borders(Picture(path), factor), [],
                    "edges without a line in Ändern at QT_SCALE_FACTOR=%s" % factor)
        s.key("alt+a")
        finish(s, [], [], file_bytes(THREE))


def scale_factor_1_25(binary):
    scaled(binary, 1.25)


def scale_factor_1_5(binary):
    scaled(binary, 1.5)


def scale_factor_1_75(binary):
    scaled(binary, 1.75)


def scale_factor_two(binary):
    scaled(binary, 2)


def box_centre_offset(session, box):
    """How far the message box's centre lies from the main window's centre."""
    x, y, w, h = session.window_geometry(session.main_window)
    bx, by, bw, bh = session.window_geometry(box)
    return abs((bx + bw / 2) - (x + w / 2)), abs((by + bh / 2) - (y + h / 2))


def first_box_centred(binary):
    # The first box comes while the window manager is still placing the new
    # window; it must appear over the window all the same, as every later one.
    with Session(binary, "x11-wm") as s:
        s.start()
        box, _ = s.wait_message_box()
        offsets = [box_centre_offset(s, box)]
        s.key("Return")
        s.wait_ready()
        s.type("Öl")
        s.key("Tab")
        s.type("Schmierstoff")
        s.key("alt+e")
        box, _ = s.wait_message_box()
        offsets.append(box_centre_offset(s, box))
        s.key("Return")
        s.wait_ready()
        for what, (dx, dy) in zip(("first message", "confirmation"), offsets):
            # Qt centres the box's frame, so the client areas differ by a
            # part of the title bar.
            check(dx <= 8 and dy <= 40, "%s not over the window: %r" % (what, offsets))
        s.key("alt+a")
        check_equal(s.answer_message_box("Escape"), "Sätze speichern", "question at the end")
        check_equal(s.wait_exit(), 0, "Termika's exit status")


def long_term_fits_screen(binary):
    # 32,000 characters written into the term box, as an assistive tool or
    # a paste brings them, on a screen of 1024 by 768: the confirmation box
    # stays on the screen, while a screen reader still reads it whole.
    term = ("Wort " * 6400)[:32000]
    with Session(binary, "x11-wm", accessibility=True, data=file_bytes(THREE), screen="1024x768x24") as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        s.wait_ready()
        box = wait_for("the box Begriff", lambda: accessible.find(app, "Begriff", "text"))
        box.queryEditableText().setTextContents(term)
        s.key("Tab")
        s.type("lang")
        s.key("alt+e")
        wid, _ = s.wait_message_box()
        x, y, w, h = s.frame_geometry(wid)
        check(x >= 0 and y >= 0 and x + w <= 1024 and y + h <= 768,
              "the message reaches beyond the screen: frame at %r" % ((x, y, w, h),))
        alert = wait_for("the message on the accessibility bus",
                         lambda: next((a for _, a in accessible.windows(app)
                                       if accessible.role(a) in ("alert", "dialog")), None))
        check_equal([t for t in accessible.texts(alert) if t],
                    ["Datensatz zum Begriff " + term + " wurde übernommen!"], "text of the message for screen readers")
        folder = os.environ.get("TERMIKA_SCREENSHOT_DIR")
        if folder:
            os.makedirs(folder, exist_ok=True)
            s.screenshot(os.path.join(folder, "termika-long-message.png"))
        ok = accessible.find(alert, "OK", "push button").queryComponent().getExtents(0)
        check(ok.y >= 0 and ok.y + ok.height <= 768, "OK is not on the screen: %r" % (ok,))
        s.key("Return")
        s.wait_ready()
        s.key("alt+a")
        check_equal(s.answer_message_box("Escape"), "Sätze speichern", "question at the end")
        check_equal(s.wait_exit(), 0, "Termika's exit status")


def typing_behind_loaded_term(binary):
    # A click behind the visible word of a loaded term, in its padding, and
    # typed letters extend the word; the file gets the longer term.
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        s.click(*OPTION_AENDERN)
        s.click(*FIRST_LIST_ENTRY, repeat=2)
        s.click(*TERM_PADDING)
        s.type("baum")
        s.key("alt+e")
        titles = [s.answer_message_box("Return")]
        s.wait_ready()
        s.key("alt+e")
        titles.append(s.answer_message_box("Return"))
        expected = [THREE[0], ("Apfelbaum", THREE[1][1]), THREE[2]]
        finish(s, titles, ["Datemsatzänderung", "Sätze speichern"], file_bytes(expected))


def typed_beyond_code_page(binary):
    # Letters the file cannot hold, typed on the keyboard: the box and the
    # list show "?" at once, one per UTF-16 unit, and the file holds the same.
    with Session(binary, "x11-wm", accessibility=True, data=file_bytes(THREE), extra_keys="ő\U0001F600") as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        s.wait_ready()
        s.type("Győr\U0001F600")
        term = wait_for("the term in the box", lambda: accessible.find(app, "Begriff", "text"))
        wait_for_equal("the box Begriff", lambda: term.queryText().getText(0, -1), "Gy?r??")
        s.key("Tab")
        s.type("Stadt in Ungarn, €")
        s.key("alt+e")
        titles = [s.answer_message_box("Return")]
        s.wait_ready()
        s.click(*OPTION_AENDERN)
        expected_list = ["Apfel", "Gy?r??", "Maus", "Zebra"]
        wait_for_equal("the list", lambda: accessible.list_items(accessible.find(app, "Begriffe", "list")),
                       expected_list)
        s.key("alt+e")
        titles.append(s.answer_message_box("Return"))
        finish(s, titles, ["Termika", "Sätze speichern"], file_bytes(THREE + [("Gy?r??", "Stadt in Ungarn, €")]))


def list_item_heights(binary, themed):
    """Heights of the list's first three entries on the screen."""
    env = {"QT_QPA_PLATFORMTHEME": "qt6ct"} if themed else {}
    with Session(binary, "x11-wm", accessibility=True, data=file_bytes(THREE), extra_env=env) as s:
        if themed:
            s.config_file("qt6ct/qt6ct.conf", '[Fonts]\n'
                          'fixed="DejaVu Sans Mono,16,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"\n'
                          'general="DejaVu Serif,16,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"\n')
        s.start()
        app = accessible.application(s.env, s.app.pid)
        s.wait_ready()
        lst = wait_for("the list", lambda: accessible.find(app, "Begriffe", "list"))
        items = wait_for("three entries", lambda: [i for i in accessible.children(lst)
                                                   if accessible.role(i) == "list item"][:3] or None)
        heights = [i.queryComponent().getExtents(0).height for i in items]
        s.key("alt+e")
        finish(s, [], [], file_bytes(THREE))
        return heights


def list_face_plain(binary):
    # Run by list_face_under_theme in a process of its own: the accessibility
    # library keeps to the first session's bus for the rest of a process.
    print(json.dumps(list_item_heights(binary, themed=False)))


def list_face_under_theme(binary):
    # A desktop theme that sets a large application font (qt6ct here) does
    # not reach the list: its entries keep the height they have without the
    # theme, in the small dialog face.
    out = subprocess.run([sys.executable, sys.argv[0], binary, "list_face_plain"], stdout=subprocess.PIPE,
                         check=True, timeout=120).stdout.decode()
    plain = json.loads(out.splitlines()[0])
    themed = list_item_heights(binary, themed=True)
    check_equal(themed, plain, "height of the entries under qt6ct")


RUNS = {f.__name__: f for f in (add_with_umlauts, start_without_file, close_through_frame_cancel,
                                 close_through_frame_unchanged, change_keeps_place, keyboard_change_and_delete,
                                 access_key_at_once, bare_server_start, bare_server_access_keys,
                                 scale_factor_1_25, scale_factor_1_5, scale_factor_1_75, scale_factor_two,
                                 first_box_centred, long_term_fits_screen, typing_behind_loaded_term,
                                 typed_beyond_code_page, list_face_plain, list_face_under_theme)}

if __name__ == "__main__":
    sys.exit(main(RUNS))
