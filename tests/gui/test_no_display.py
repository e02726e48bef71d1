#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A start where there is no graphical session to show the window in.

The program is started without any display in its environment, or with one
that names a display nobody serves; it must say in German that it needs a
graphical session, end with its own status (not the toolkit's abort), and
leave the directory as it found it.

Usage: test_no_display.py PROGRAM RUN
"""

import os
import shutil
import subprocess
import sys
import tempfile

from termika_gui import STEP_TIMEOUT, check, check_equal, file_bytes, main

MESSAGE = ("Termika braucht eine grafische Sitzung (X11 oder Wayland), hat aber keine gefunden. "
           "Starten Sie es in einer Sitzung mit Bildschirm.")
EXIT_NO_DISPLAY = 2
DATA = file_bytes([("Apfel", "Kernobst")])


def start_without(binary, extra_env):
    """Runs the program in a fresh directory; returns (status, stderr lines, files left)."""
    base = tempfile.mkdtemp(prefix="termika-ohne-anzeige-")
    try:
        work = os.path.join(base, "arbeit")
        runtime = os.path.join(base, "runtime")
        os.mkdir(work)
        os.mkdir(runtime, 0o700)
        with open(os.path.join(work, "begriffe.txt"), "wb") as f:
            f.write(DATA)
        # Only what a login without a desktop has: no DISPLAY, no
        # WAYLAND_DISPLAY, no QT_QPA_PLATFORM, no session bus.
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": base, "LANG": "C.UTF-8",
               "XDG_RUNTIME_DIR": runtime, "XDG_STATE_HOME": os.path.join(base, "state"),
               "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(base, "kein-bus")}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(extra_env)
        result = subprocess.run([os.path.abspath(binary)], cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=STEP_TIMEOUT)
        with open(os.path.join(work, "begriffe.txt"), "rb") as f:
            check_equal(f.read(), DATA, "contents of begriffe.txt")
        check_equal(result.stdout, b"", "output on stdout")
        return result.returncode, result.stderr.decode("utf-8").splitlines(), sorted(os.listdir(work))
    finally:
        shutil.rmtree(base, ignore_errors=True)


def no_session(binary):
    # Nothing names a display: the program's sentence is all there is to say.
    status, lines, left = start_without(binary, {})
    check_equal((status, lines), (EXIT_NO_DISPLAY, [MESSAGE]), "exit status and error output")
    check_equal(left, ["begriffe.txt"], "files in the directory")


def display_gone(binary):
    # The session names an X display that nobody serves (the desktop is
    # gone); the toolkit's lines after the sentence say which one.
    status, lines, left = start_without(binary, {"DISPLAY": ":4711"})
    check_equal(status, EXIT_NO_DISPLAY, "exit status")
    check(lines and lines[0] == MESSAGE, "the error output does not begin with the sentence: %r" % lines)
    check(any(":4711" in line for line in lines[1:]), "the error output does not name the display: %r" % lines)
    check(not any("Reinstalling" in line for line in lines), "the error output advises reinstalling: %r" % lines)
    check_equal(left, ["begriffe.txt"], "files in the directory")


def wayland_gone(binary):
    # A Wayland session whose compositor socket is missing.
    status, lines, left = start_without(binary, {"WAYLAND_DISPLAY": "wayland-weg", "XDG_SESSION_TYPE": "wayland"})
    check_equal(status, EXIT_NO_DISPLAY, "exit status")
    check(lines and lines[0] == MESSAGE, "the error output does not begin with the sentence: %r" % lines)
    check(not any("Reinstalling" in line for line in lines), "the error output advises reinstalling: %r" % lines)
    check_equal(left, ["begriffe.txt"], "files in the directory")


if __name__ == "__main__":
    sys.exit(main({"no_session": no_session, "display_gone": display_gone, "wayland_gone": wayland_gone}))
