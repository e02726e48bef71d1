#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The recovery copies, one per run, with real windows and real processes.

Two windows on one glossary (the second opened with --trotzdem) each keep a
copy of their own and hold it while they run: a window killed leaves its
copy for a later start, whatever the other does; a start beside a living
window is never offered that window's copy and removes nothing of it; an
orderly end removes only its own copy. Copies of killed windows are offered
one at a time, the newest first; one under the earlier version's single
name is offered too; in a FUSE folder the copy lies in the state
directory. Every row checks begriffe.txt and every copy byte for byte, the
copies' modes and owner, the boxes, and what stays in the folders.

Usage: test_copies.py PROGRAM RUN
"""

import os
import shutil
import signal
import subprocess
import sys

from hostile import (COPY, VICTIM_GID, VICTIM_UID, HostileSession, Skip, check, check_equal, entries, is_restore_question,
                     make_dir, mode, needs_root, put, read, run_main, table, taken_over)
from termika_gui import IGEL, THREE, file_bytes, run_copies

HASE = ("Hase", "Langohr")


def glossary(s):
    put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)


def first_window(s, entry=None):
    """The glossary and its first window, which takes the entry over."""
    glossary(s)
    proc = s.start()
    s.ready_without_box()
    if entry:
        check_equal(s.add_entry(*entry), [taken_over(entry[0])], "boxes after Erfassen in the first window")
    return proc


def use(s, proc):
    """Makes proc's window the one the keys go to."""
    s.app = proc
    s.main_window = proc.main_window
    s._run(["xdotool", "windowactivate", "--sync", proc.main_window], check_rc=False)
    s.wait_ready()


def second_window(s):
    """A second window on the glossary, opened with --trotzdem; it has the
    keys afterwards and showed no box."""
    proc = s.launch(args=["--trotzdem"])
    s.wait_main_window(proc)
    use(s, proc)
    check_equal(s.boxes_until_quiet(), [], "boxes at the start of the --trotzdem window")
    return proc


def kill(s, proc):
    os.kill(proc.pid, signal.SIGKILL)
    s.wait_exit(proc=proc)


def check_copies(folder, expected, what):
    """The runs' copies in the folder hold the tables expected (in any
    order), each the victim's, mode 0600."""
    copies = run_copies(folder)
    check_equal(sorted(read(c) for c in copies), sorted(file_bytes(t) for t in expected), what)
    for copy in copies:
        check_equal((mode(copy), os.stat(copy).st_uid), (oct(0o600), VICTIM_UID), "mode and owner of " + copy)
    return copies


def restore_and_save(s, what):
    """A start that is offered a copy: Ja, then the end with saving."""
    s.start()
    question = s.read_box()
    check(is_restore_question(question), "not the restore question at %s: %r" % (what, question))
    s.answer(s.app, "Return")
    check_equal(s.end_with_save()[0], "Sätze speichern", "the save question at " + what)
    check_equal(s.wait_exit(), 0, "exit status at " + what)


# -- both windows commit, then one is killed --------------------------------------------------------


def both_commit_one_killed(killed_one):
    def run(binary):
        with HostileSession(binary) as s:
            first = first_window(s, IGEL)
            second = second_window(s)
            check_equal(s.add_entry(*HASE), [taken_over("Hase")], "boxes after Erfassen in the second window")
            check_copies(s.work, [THREE + [IGEL], THREE + [HASE]], "the two windows' copies")

            killed, living = (first, second) if killed_one == "first" else (second, first)
            killed_table, living_table = ((THREE + [IGEL], THREE + [HASE]) if killed_one == "first"
                                          else (THREE + [HASE], THREE + [IGEL]))
            kill(s, killed)
            use(s, living)
            check_equal(s.end_with_save()[0], "Sätze speichern", "the living window's save question")
            check_equal(s.wait_exit(proc=living), 0, "exit status of the living window")
            # Nothing committed is lost: the one in the file, the other in
            # the killed window's copy.
            check_equal(read(s.data_path), file_bytes(living_table), "begriffe.txt after the living window's end")
            check_copies(s.work, [killed_table], "the killed window's copy after the other's end")

            restore_and_save(s, "the later start")
            check_equal(read(s.data_path), file_bytes(killed_table), "begriffe.txt with the killed window's entry")
            check_equal(entries(s.work), ["begriffe.txt"], "files in the folder at the end")
    return run


both_commit = table([
    ("first_window_killed", both_commit_one_killed("first")),
    ("trotzdem_window_killed", both_commit_one_killed("second")),
])


# -- living windows keep their copies -----------------------------------------------------------------


def start_beside_a_living_window(binary):
    with HostileSession(binary) as s:
        first = first_window(s, IGEL)
        (copy,) = check_copies(s.work, [THREE + [IGEL]], "the first window's copy")
        second = second_window(s)
        s.key("alt+e")
        check_equal(s.wait_exit(proc=second), 0, "exit status of the second window")
        check_equal(run_copies(s.work), [copy], "copies after the second window's end")
        check_copies(s.work, [THREE + [IGEL]], "the first window's copy after the second window's end")
        use(s, first)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status of the first window")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the folder at the end")


def orderly_end_beside_a_trotzdem_window(binary):
    with HostileSession(binary) as s:
        first = first_window(s)
        second = second_window(s)
        s.add_entry(*HASE)
        (copy,) = check_copies(s.work, [THREE + [HASE]], "the --trotzdem window's copy")
        use(s, first)
        s.key("alt+e")
        check_equal(s.wait_exit(proc=first), 0, "exit status of the first window")
        check_equal(run_copies(s.work), [copy], "copies after the first window's end")
        check_copies(s.work, [THREE + [HASE]], "the --trotzdem window's copy after the first window's end")
        kill(s, second)
        restore_and_save(s, "the start after the --trotzdem window was killed")
        check_equal(read(s.data_path), file_bytes(THREE + [HASE]), "begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the folder at the end")


living_windows = table([
    ("start_beside_a_living_window", start_beside_a_living_window),
    ("orderly_end_beside_a_trotzdem_window", orderly_end_beside_a_trotzdem_window),
])


# -- copies of ended runs ----------------------------------------------------------------------------


def two_killed_windows(binary):
    # Both are offered, one a start, the newest first; neither is removed
    # unasked.
    with HostileSession(binary) as s:
        first = first_window(s, IGEL)
        second = second_window(s)
        s.add_entry(*HASE)
        kill(s, first)
        kill(s, second)
        check_copies(s.work, [THREE + [IGEL], THREE + [HASE]], "the killed windows' copies")
        restore_and_save(s, "the first start after both")
        check_equal(read(s.data_path), file_bytes(THREE + [HASE]), "begriffe.txt from the newer copy")
        check_copies(s.work, [THREE + [IGEL]], "the older copy, still there")
        restore_and_save(s, "the second start after both")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt from the older copy")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the folder at the end")


def copy_under_the_old_name(binary):
    # A copy that a run of the earlier version left: offered, and removed
    # once the run's own copy holds its entries.
    with HostileSession(binary) as s:
        glossary(s)
        old = os.path.join(s.work, COPY)
        put(old, file_bytes(THREE + [IGEL]), VICTIM_UID, VICTIM_GID, 0o600)
        s.start()
        check(is_restore_question(s.read_box()), "no restore question for the earlier version's copy")
        s.answer(s.app, "Return")
        s.wait_ready()
        check_equal(read(old), file_bytes(THREE + [IGEL]), "the old copy until the next commit")
        check_equal(s.add_entry(*HASE), [taken_over("Hase")], "boxes after Erfassen")
        check(not os.path.lexists(old), "the old copy is still there after the run's own was written")
        check_copies(s.work, [THREE + [IGEL, HASE]], "the run's own copy")
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL, HASE]), "begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the folder at the end")


def copy_in_a_fuse_folder(binary):
    # A FUSE file system (bindfs, a passthrough as sshfs is one to a
    # server): another machine would not see the copy's lock, so the copy
    # lies in the state directory of the machine that wrote it.
    needs_root("a FUSE mount (bindfs)")
    bindfs = shutil.which("bindfs")
    if not bindfs:
        raise Skip("bindfs is not installed (run.sh --with-tests installs it)")
    with HostileSession(binary) as s:
        source = make_dir(os.path.join(s.dir, "quelle"), VICTIM_UID, VICTIM_GID, 0o755)
        put(os.path.join(source, "begriffe.txt"), file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        subprocess.run([bindfs, source, s.work], check=True)
        try:
            s.start()
            s.ready_without_box()
            s.add_entry(*IGEL)
            check_equal(run_copies(source), [], "copies beside the file on the FUSE file system")
            check_copies(s.victim.state, [THREE + [IGEL]], "the copy in the state directory")
            kill(s, s.app)
            restore_and_save(s, "the start after the kill")
            check_equal(read(os.path.join(source, "begriffe.txt")), file_bytes(THREE + [IGEL]), "begriffe.txt")
            check_equal(run_copies(s.victim.state), [], "copies in the state directory at the end")
            check_equal(entries(source), ["begriffe.txt"], "files in the folder at the end")
        finally:
            subprocess.run(["fusermount", "-u", s.work], check=False)


ended_copies = table([
    ("two_killed_windows", two_killed_windows),
    ("copy_under_the_old_name", copy_under_the_old_name),
    ("copy_in_a_fuse_folder", copy_in_a_fuse_folder),
])


RUNS = {"both_commit": both_commit, "living_windows": living_windows, "ended_copies": ended_copies}

if __name__ == "__main__":
    sys.exit(run_main(RUNS))
