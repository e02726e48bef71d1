#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A start where there is no graphical session to show the window in.

The program is started without any display in its environment, or with one
that names a display nobody serves; it must say in German that it needs a
graphical session, end with its own status (not the toolkit's abort), and
leave the directory as it found it. Its command line is answered there as
in a terminal: help, the version, and a German line for what it does not
understand.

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


def start_without(binary, extra_env, args=(), stdout=b""):
    """Runs the program in a fresh directory; returns (status, stderr lines, files left).

    Its standard output must be stdout."""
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
        result = subprocess.run([os.path.abspath(binary)] + list(args), cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=STEP_TIMEOUT)
        with open(os.path.join(work, "begriffe.txt"), "rb") as f:
            check_equal(f.read(), DATA, "contents of begriffe.txt")
        check_equal(result.stdout.decode("utf-8"), stdout.decode("utf-8"), "output on stdout")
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


EXIT_USAGE = 64
HELP = """Aufruf: {program} [Optionen]
Termika führt ein kleines Glossar: höchstens 50 Begriffe mit ihren Erklärungen, in der Datei begriffe.txt des Verzeichnisses, in dem es gestartet wird. Dazu gelten die Optionen von Qt für das Fenstersystem, etwa -platform.

Optionen:
  -h, --help     Zeigt diese Hilfe an.
  -v, --version  Zeigt die Version von Termika an.
  --trotzdem     Öffnet das Glossar, auch wenn es in einem anderen
                 Termika-Fenster offen ist, ohne Sperre: was beide Fenster
                 speichern, überschreibt sich gegenseitig.
"""
SEE_HELP = "Die Optionen nennt „termika --help“."


def command_line(binary):
    # Each row: the arguments, the exit status, standard output, standard
    # error. Without a display a start that goes on still ends with the
    # sentence; one that is answered never gets that far.
    program = os.path.abspath(binary)
    version = os.environ.get("TERMIKA_VERSION", "1.0.0")
    rows = [
        ("help", ["--help"], 0, HELP.format(program=program), []),
        ("help, short", ["-h"], 0, HELP.format(program=program), []),
        ("help beside a toolkit option", ["-platform", "xcb", "--help"], 0, HELP.format(program=program), []),
        ("version", ["--version"], 0, "termika %s\n" % version, []),
        ("version, short", ["-v"], 0, "termika %s\n" % version, []),
        ("a typo of --trotzdem", ["--trotzdam"], EXIT_USAGE, "", ["termika: Unbekannte Option 'trotzdam'.", SEE_HELP]),
        ("two unknown options", ["--eins", "-zwei"], EXIT_USAGE, "",
         ["termika: Unbekannte Optionen: eins, zwei.", SEE_HELP]),
        ("a value for --trotzdem", ["--trotzdem=ja"], EXIT_USAGE, "",
         ["termika: Wert unerwartet nach '--trotzdem'.", SEE_HELP]),
        ("a toolkit option without its value", ["-platform"], EXIT_USAGE, "",
         ["termika: Nach '-platform' fehlt der Wert.", SEE_HELP]),
        ("a file name", ["begriffe.txt"], EXIT_USAGE, "",
         ["termika: Unerwartetes Argument „begriffe.txt“: Termika nimmt nur Optionen.", SEE_HELP]),
        ("--trotzdem goes on to the start", ["--trotzdem"], EXIT_NO_DISPLAY, "", [MESSAGE]),
        ("a toolkit option goes on to the start", ["-style", "fusion"], EXIT_NO_DISPLAY, "", [MESSAGE]),
    ]
    for name, args, status, stdout, stderr in rows:
        got = start_without(binary, {}, args, stdout.encode("utf-8"))
        check_equal(got[:2], (status, stderr), "%s (%s): exit status and error output" % (name, " ".join(args)))
        check_equal(got[2], ["begriffe.txt"], "%s: files in the directory" % name)


if __name__ == "__main__":
    sys.exit(main({"no_session": no_session, "display_gone": display_gone, "wayland_gone": wayland_gone,
                   "command_line": command_line}))
