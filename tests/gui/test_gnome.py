#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Termika under GNOME's compositor, gnome-shell headless (gnome_shell.py).

Every message box must be the compositor's child of the main window and
stand centred over it, as under KWin, measured by the compositor itself:
the first message, a confirmation, the save question and the restore
question (test_wayland.boxes_over_window), and a box that comes while
another window covers Termika. No box hides a button or an option of the
window.

Usage: test_gnome.py PROGRAM {boxes_over_window|box_over_covered_window}
"""

import sys

import accessible
import test_wayland
from termika_gui import Session, file_bytes, main, wait_for
from test_wayland import THREE, TokenWindow


def boxes_over_window(binary):
    test_wayland.boxes_over_window(binary, "gnome")


def box_over_covered_window(binary):
    # The user works in another window that covers Termika, which then
    # shows a box: it comes over Termika, not where the other window is.
    with Session(binary, "gnome", data=file_bytes(THREE)) as s:
        s.start()
        app = accessible.application(s.env, s.app.pid)
        window = wait_for("the window", lambda: dict(accessible.windows(app)).get("Termika"))
        cover = TokenWindow(s, "Decke")
        wait_for("the active cover window Decke", lambda: test_wayland.active(s) == ("Decke", cover.proc.pid, False))
        test_wayland.commit_over_window(s, app, window)
        cover.close()


if __name__ == "__main__":
    sys.exit(main({"boxes_over_window": boxes_over_window, "box_over_covered_window": box_over_covered_window}))
