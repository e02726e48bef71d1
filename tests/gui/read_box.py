#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Prints the message box a process shows, as a screen reader reads it.

Runs as the user who runs the program: an accessibility bus serves only its
own user. The environment names the session; the output is one line of
JSON: the box's title, its texts and its buttons.

Usage: read_box.py PID
"""

import json
import sys

import accessible
from termika_gui import GuiTestFailure, wait_for


def main():
    import os
    pid = int(sys.argv[1])
    try:
        app = accessible.application(dict(os.environ), pid)

        def probe():
            boxes = [w for _, w in accessible.windows(app) if accessible.role(w) in ("alert", "dialog")]
            return boxes[0] if boxes else None
        try:
            box = wait_for("a message box on the accessibility bus", probe)
        except GuiTestFailure:
            shown = [(accessible.role(w), name) for name, w in accessible.windows(app)]
            raise GuiTestFailure("no message box; the program shows %r" % (shown,))
        result = {
            "title": box.name,
            "texts": [t for t in accessible.texts(box) if t],
            "buttons": [b.name for b in accessible.find_all(box, "push button")],
        }
    except GuiTestFailure as failure:
        sys.stderr.write("%s\n" % failure)
        return 1
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
