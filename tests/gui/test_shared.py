#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""One glossary, one editor: the same file under two names, a directory
and a state directory where no lock can be made, and two starts at the
same moment.

Usage: test_shared.py PROGRAM RUN
"""

import datetime
import os
import pwd
import re
import socket
import sys

from hostile import (ALREADY_OPEN, IS_ROOT, TROTZDEM_LINE, VICTIM_GID, VICTIM_UID, HostileSession, check,
                     check_equal, entries, make_dir, put, read, run_main, save_failure, table, wait_for)
from termika_gui import IGEL, THREE, GuiTestFailure, file_bytes

HUND = [("Hund", "bellt")]


def minimize(s):
    s._run(["xdotool", "windowminimize", "--sync", s.main_window])
    wait_for("the minimized window", lambda: all(w != s.main_window for w, _ in s._windows()))


def hard_link_elsewhere(binary):
    # The second name lies in another folder: the same inode is the same
    # glossary, so the second start brings the first window back and ends.
    with HostileSession(binary) as s:
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        elsewhere = make_dir(os.path.join(s.victim.home, "anderswo"), VICTIM_UID, VICTIM_GID, 0o755)
        second_name = os.path.join(elsewhere, "begriffe.txt")
        os.link(s.data_path, second_name)
        s.start()
        s.ready_without_box()
        minimize(s)
        second = s.launch(cwd=elsewhere, settle=False)
        try:
            s.wait_exit(proc=second)
        except GuiTestFailure:
            raise GuiTestFailure("the start under the second name goes on; it shows %r" % (s.read_box(second),))
        check_equal(second.returncode, 0, "exit status of the start under the second name")
        wait_for("the first window shown again", lambda: any(w == s.main_window for w, _ in s._windows()))
        s.add_entry(*IGEL)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        for path in (s.data_path, second_name):
            check_equal(read(path), file_bytes(THREE + [IGEL]), path)
        check_equal(os.stat(s.data_path).st_ino, os.stat(second_name).st_ino, "one inode for both names")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
        check_equal(entries(elsewhere), ["begriffe.txt"], "files in the other folder")
        check_equal(entries(s.victim.state) or [], [], "files in the state directory")


def holder_named(binary):
    # A second start of the same user from another login, which cannot
    # reach the first over its session bus: the box names the holder from
    # its lock file.
    with HostileSession(binary) as s:
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        started = datetime.datetime.now(datetime.timezone.utc)
        s.start()
        s.ready_without_box()
        second = s.launch(user=s.second_login(s.victim))
        title, lines, buttons = s.read_box(second)
        print("  the second start said: %r" % (lines,))
        check_equal((title, lines[0], lines[-1], buttons), ("Termika", ALREADY_OPEN, TROTZDEM_LINE, ["OK"]),
                    "the box of the second start")
        check_equal(len(lines), 3, "lines of the box")
        match = re.fullmatch(r"Geöffnet hat sie (\S+) auf dem Rechner (\S+) am (\d\d\.\d\d\.\d{4}, \d\d:\d\d) Uhr\.",
                             lines[1])
        check(match, "the holder's line: %r" % (lines[1],))
        check_equal(match.group(1, 2), (pwd.getpwuid(VICTIM_UID).pw_name, socket.gethostname()),
                    "user and machine of the holder")
        since = datetime.datetime.strptime(match.group(3), "%d.%m.%Y, %H:%M").replace(tzinfo=datetime.timezone.utc)
        check(started - datetime.timedelta(minutes=1) <= since <= datetime.datetime.now(datetime.timezone.utc),
              "the holder's start %s is not the first run's (%s)" % (since, started))
        s.answer(second, "Return")
        check_equal(s.wait_exit(proc=second), 1, "exit status of the second start")
        s.wait_ready()
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")


def capitalised_name_kept(binary):
    # Only Begriffe.txt was there at the start; another tool then makes
    # begriffe.txt. The save goes to the file that was loaded.
    with HostileSession(binary) as s:
        loaded = os.path.join(s.work, "Begriffe.txt")
        put(loaded, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        s.start()
        s.ready_without_box()
        s.run_as(s.victim, ["sh", "-c", "printf '%s' \"$1\" > begriffe.txt", "sh",
                            file_bytes(HUND).decode("cp1252")], cwd=s.work)
        newcomer = read(s.data_path)
        check_equal(newcomer, file_bytes(HUND), "the other tool's begriffe.txt")
        s.add_entry(*IGEL)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(loaded), file_bytes(THREE + [IGEL]), "Begriffe.txt")
        check_equal(read(s.data_path), newcomer, "the other tool's begriffe.txt at the end")
        check_equal(entries(s.work), ["Begriffe.txt", "begriffe.txt"], "files in the directory")


def nowhere_to_lock(file_writable):
    """The directory takes no new file, XDG_STATE_HOME cannot be written and
    HOME does not exist. As root the victim is nobody and root owns the
    directory; as an ordinary user the user's own directory is closed."""
    def run(binary):
        with HostileSession(binary) as s:
            no_state = make_dir(os.path.join(s.dir, "kein-zustand"), 0, 0, 0o555)
            if not IS_ROOT:
                os.chmod(no_state, 0o555)
            env = {"XDG_STATE_HOME": no_state, "HOME": os.path.join(s.dir, "fehlt")}
            if file_writable:
                put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
            elif IS_ROOT:
                put(s.data_path, file_bytes(THREE), 0, 0, 0o644)
            else:
                put(s.data_path, file_bytes(THREE), perms=0o444)
            if IS_ROOT:
                os.chown(s.work, 0, 0)
            os.chmod(s.work, 0o555)
            inode = os.stat(s.data_path).st_ino

            s.start(extra_env=env)
            s.ready_without_box()
            second = s.launch(extra_env=env, settle=False)
            if file_writable:
                # The file itself carries the lock: one editor.
                check_equal(s.wait_exit(proc=second), 0, "exit status of the second start")
            else:
                # No lock anywhere: the second run edits unguarded.
                s.wait_main_window(second)
                check(s.no_box(second), "the second run showed a box")
                s._run(["xdotool", "windowactivate", "--sync", second.main_window], check_rc=False)
                s.wait_focus(second.main_window, "the second window")
                s.key("alt+e")
                check_equal(s.wait_exit(proc=second), 0, "exit status of the second run")
                s._run(["xdotool", "windowactivate", "--sync", s.main_window], check_rc=False)

            # The copy of the changes has no place either: the user is told.
            shown = s.add_entry(*IGEL)
            print("  after Erfassen: %r" % (shown,))
            check_equal(len(shown), 2, "boxes after Erfassen without a place for the copy")
            s.wait_ready()
            s.key("alt+e")
            question = s.box(s.app, "Return")
            check_equal(question[0], "Sätze speichern", "title of the save question")
            if file_writable:
                # Rewritten in place with its old contents nowhere on disk:
                # the user is told.
                told = s.box(s.app, "Return")
                check_equal(told, ("Termika", [
                    "Der alte Inhalt von begriffe.txt konnte beim Speichern nicht zusätzlich gesichert werden.",
                    "Die Datei ist gespeichert; ein Stromausfall während des Speicherns hätte sie beschädigen "
                    "können."], ["OK"]), "the save without a backup")
                check_equal(s.wait_exit(), 0, "exit status")
                check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
                check_equal(os.stat(s.data_path).st_ino, inode, "inode of begriffe.txt (rewritten in place)")
            else:
                failure = s.box(s.app, "Return")
                check_equal(failure, save_failure(70), "the failed save")
                s.wait_ready()
                s.key("alt+e")
                s.answer(s.app, "Escape")
                check_equal(s.wait_exit(), 0, "exit status")
                check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt")
            check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
            check_equal(entries(no_state), [], "files in XDG_STATE_HOME")
            check_equal(os.path.exists(env["HOME"]), False, "a HOME was made")
    return run


nowhere_to_lock_table = table([
    ("file_not_writable_edits_unguarded", nowhere_to_lock(False)),
    ("file_writable_holds_the_lock", nowhere_to_lock(True)),
])


def simultaneous_starts(binary):
    # Two starts in the same moment: one window, the other start brings it
    # to the front and ends with 0; never the box.
    with HostileSession(binary) as s:
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        outcomes = []
        for attempt in range(5):
            runs = [s.launch(settle=False, log="gleichzeitig-%d-%d.log" % (attempt, i)) for i in range(2)]

            def settled():
                ended = [r for r in runs if r.poll() is not None]
                return len(ended) == 1 and ended
            ended = wait_for("one of the two starts to end", settled)[0]
            winner = runs[1 - runs.index(ended)]
            outcomes.append(ended.returncode)
            s.app = winner
            s.main_window = s.wait_main_window(winner)
            check(s.no_box(winner), "the winner shows a box")
            s.wait_ready()
            s.key("alt+e")
            check_equal(s.wait_exit(), 0, "exit status of the winner")
        check_equal(outcomes, [0] * 5, "exit status of the loser in each attempt")
        check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")


RUNS = {
    "hard_link_elsewhere": hard_link_elsewhere,
    "holder_named": holder_named,
    "capitalised_name_kept": capitalised_name_kept,
    "nowhere_to_lock": nowhere_to_lock_table,
    "simultaneous_starts": simultaneous_starts,
}

if __name__ == "__main__":
    sys.exit(run_main(RUNS))
