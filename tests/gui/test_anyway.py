#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A window opened with --trotzdem beside the glossary's editor, and a
lock line of another machine: the --trotzdem window counts as holding the
file for every later start, whichever window ends first or is killed at
whichever step; the editor's orderly end removes nothing the other window
needs; the holder's line is refreshed in place while it runs; a line
another machine refreshes keeps a start out, one that fell silent does not.

Each row checks begriffe.txt and the lock file byte for byte and by mode,
what the user was shown, and what is left in the folder and the state
directory at the end.

Usage: test_anyway.py PROGRAM RUN
"""

import datetime
import os
import pwd
import signal
import socket
import sys
import time

import expected_texts
from hostile import (ALREADY_OPEN, LOCK, TROTZDEM_LINE, VICTIM_GID, VICTIM_UID, HostileSession, check, check_equal,
                     entries, mode, put, read, run_main, table)
from termika_gui import IGEL, THREE, GuiTestFailure, file_bytes, wait_for

HASE = ("Hase", "Langohr")
OPENED_ANYWAY = ("Termika", [ALREADY_OPEN, expected_texts.text("openedAnyway"), TROTZDEM_LINE], ["OK"])
OTHER_HOST = "rechner-b"


def glossary(s):
    put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)


def lock_path(s):
    return os.path.join(s.work, LOCK)


def lock_file(s):
    """The lock file's bytes, mode and inode, or None."""
    try:
        st = os.lstat(lock_path(s))
    except FileNotFoundError:
        return None
    return read(lock_path(s)), mode(lock_path(s)), st.st_ino


def line_fields(s):
    data = read(lock_path(s))
    fields = data.decode().split()
    check(data.endswith(b"\n") and len(fields) == 5, "the lock line %r has not five fields" % data)
    return fields


def check_holder_line(s, proc):
    """The lock file is private and names proc as the holder."""
    pid, uid, since, host, alive = line_fields(s)
    check_equal((int(pid), int(uid), host), (proc.pid, VICTIM_UID, socket.gethostname()), "the holder's line")
    check(int(since) <= int(alive) <= time.time() + 1, "the line's times %s %s" % (since, alive))
    check_equal(mode(lock_path(s)), oct(0o600), "mode of the lock file")


def open_anyway(s):
    """A second window with --trotzdem: no box, its window comes up."""
    proc = s.launch(args=["--trotzdem"], log="trotzdem-%d.log" % len(s.runs))
    s.wait_main_window(proc)
    check(s.no_box(proc), "a box at the start with --trotzdem")
    return proc


def focus(s, proc):
    """Keys go to proc's window from now on."""
    s._run(["xdotool", "windowactivate", "--sync", proc.main_window], check_rc=False)
    s.app, s.main_window = proc, proc.main_window
    s.wait_focus(proc.main_window, "the window of pid %d" % proc.pid)
    s.wait_ready()


def end_unchanged(s, proc):
    focus(s, proc)
    s.key("alt+e")
    check_equal(s.wait_exit(proc=proc), 0, "exit status of pid %d" % proc.pid)


def kill(s, proc):
    os.kill(proc.pid, signal.SIGKILL)
    s.wait_exit(proc=proc)


def refused(s, expected):
    late = s.launch(settle=False)
    check_equal(s.box(late, "Return"), expected, "the box of the later start")
    check_equal(s.wait_exit(proc=late), 1, "exit status of the later start")


def brought_up(s):
    """A later start brings the editor's window up and ends."""
    late = s.launch(settle=False)
    try:
        s.wait_exit(proc=late)
    except GuiTestFailure:
        raise GuiTestFailure("the later start goes on; it shows %r" % (s.read_box(late),))
    check_equal(late.returncode, 0, "exit status of the later start")


def editor_opens_and_ends(s):
    """An ordinary start gets the window without a box and ends in order."""
    proc = s.launch()
    s.wait_main_window(proc)
    check(s.no_box(proc), "a box at the ordinary start")
    check_holder_line(s, proc)
    end_unchanged(s, proc)


def side_by_side(s):
    """The glossary, its editor and a --trotzdem window beside it."""
    glossary(s)
    editor = s.start()
    s.ready_without_box()
    return editor, open_anyway(s)


def nothing_left(s, records):
    check_equal(read(s.data_path), file_bytes(records), "begriffe.txt")
    check_equal(mode(s.data_path), oct(0o644), "mode of begriffe.txt")
    check_equal(entries(s.work), ["begriffe.txt"], "files in the folder")
    check_equal(entries(s.victim.state) or [], [], "files in the state directory")


def editor_ends_while_anyway_edits(binary):
    # The editor refreshes its line while it runs, ends in order after the
    # --trotzdem window has committed an entry: its line goes, the lock file
    # stays, and an ordinary start is refused; the --trotzdem window edits
    # on, saves and ends, and nothing is left.
    with HostileSession(binary) as s:
        glossary(s)
        editor = s.start(extra_env={"TERMIKA_LOCK_REFRESH_MS": "300"})
        s.ready_without_box()
        check_holder_line(s, editor)
        _, _, inode = lock_file(s)
        since = int(line_fields(s)[2])
        wait_for("the holder's line refreshed", lambda: int(line_fields(s)[4]) > since)
        check_holder_line(s, editor)
        check_equal(lock_file(s)[2], inode, "the lock file's inode after the refresh")
        held = lock_file(s)
        anyway = open_anyway(s)
        check_equal(lock_file(s)[1:], held[1:], "the lock file beside the --trotzdem window")
        focus(s, anyway)
        s.add_entry(*IGEL)
        end_unchanged(s, editor)
        check_equal(lock_file(s), (b"", oct(0o600), inode), "the lock file after the editor's end")
        refused(s, OPENED_ANYWAY)
        check_equal(lock_file(s), (b"", oct(0o600), inode), "the lock file after the refused start")
        check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt before the --trotzdem window's save")
        focus(s, anyway)
        s.add_entry(*HASE)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status of the --trotzdem window")
        nothing_left(s, THREE + [IGEL, HASE])


def anyway_window_alone(binary):
    # Alone, the --trotzdem window makes its own lock file with no line in
    # it, refuses an ordinary start, and takes the file with it at its end.
    with HostileSession(binary) as s:
        glossary(s)
        anyway = open_anyway(s)
        check_equal(lock_file(s)[:2], (b"", oct(0o600)), "the --trotzdem window's lock file")
        refused(s, OPENED_ANYWAY)
        end_unchanged(s, anyway)
        nothing_left(s, THREE)
        editor_opens_and_ends(s)
        nothing_left(s, THREE)


def kills(first, second):
    """The editor and the --trotzdem window; first is killed, then second
    ends in order, or is killed as well. A start in between is refused
    while the --trotzdem window lives, or brings the editor up."""
    def run(binary):
        with HostileSession(binary) as s:
            editor, anyway = side_by_side(s)
            runs = {"editor": editor, "anyway": anyway}
            kill(s, runs[first])
            # A killed editor's line stays, of a run that is gone.
            check_holder_line(s, editor)
            if first == "editor":
                refused(s, OPENED_ANYWAY)
            else:
                brought_up(s)
            other = runs["anyway" if first == "editor" else "editor"]
            if second == "killed":
                kill(s, other)
                editor_opens_and_ends(s)
            else:
                end_unchanged(s, other)
            nothing_left(s, THREE)
    return run


def anyway_killed_after_the_editor_ended(binary):
    with HostileSession(binary) as s:
        editor, anyway = side_by_side(s)
        end_unchanged(s, editor)
        kill(s, anyway)
        check_equal(lock_file(s)[:2], (b"", oct(0o600)), "the lock file the killed window left")
        editor_opens_and_ends(s)
        nothing_left(s, THREE)


def another_machines_line(binary):
    # A lock line of the victim's own, written on another machine whose
    # locks this one cannot see: while it is refreshed it keeps an ordinary
    # start out, with user, machine, start and last sign of life; a
    # --trotzdem window leaves it as it is; once silent for ten minutes it
    # keeps nobody out.
    with HostileSession(binary) as s:
        glossary(s)
        now = int(time.time())
        line = b"4242 %d %d %s %d\n" % (VICTIM_UID, now - 3600, OTHER_HOST.encode(), now - 5)
        put(lock_path(s), line, VICTIM_UID, VICTIM_GID, 0o600)
        before = lock_file(s)

        def shown(seconds, fmt):
            return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime(fmt)
        user = pwd.getpwuid(VICTIM_UID).pw_name
        refused(s, ("Termika", [ALREADY_OPEN,
                                expected_texts.text("openedBy", user, OTHER_HOST, shown(now - 3600, "%d.%m.%Y, %H:%M")),
                                expected_texts.text("lastSignOfLife", shown(now - 5, "%d.%m.%Y, %H:%M:%S")),
                                TROTZDEM_LINE], ["OK"]))
        check_equal(lock_file(s), before, "the other machine's lock file")
        anyway = open_anyway(s)
        end_unchanged(s, anyway)
        check_equal(lock_file(s), before, "the other machine's lock file after a --trotzdem window")
        os.unlink(lock_path(s))
        put(lock_path(s), b"4242 %d %d %s %d\n" % (VICTIM_UID, now - 3600, OTHER_HOST.encode(), now - 600),
            VICTIM_UID, VICTIM_GID, 0o600)
        editor_opens_and_ends(s)
        nothing_left(s, THREE)


anyway_windows = table([
    ("editor_ends_while_anyway_edits", editor_ends_while_anyway_edits),
    ("anyway_window_alone", anyway_window_alone),
    ("anyway_killed_after_the_editor_ended", anyway_killed_after_the_editor_ended),
])

killed_windows = table([
    ("editor_killed_then_anyway_ends", kills("editor", "ends")),
    ("editor_killed_then_anyway_killed", kills("editor", "killed")),
    ("anyway_killed_then_editor_ends", kills("anyway", "ends")),
    ("anyway_killed_then_editor_killed", kills("anyway", "killed")),
])

RUNS = {
    "anyway_windows": anyway_windows,
    "killed_windows": killed_windows,
    "another_machines_line": another_machines_line,
}

if __name__ == "__main__":
    sys.exit(run_main(RUNS))
