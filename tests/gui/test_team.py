#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A glossary where a team works: other programs that rewrite it in place
at the same size with its old time, also while the restore question is
open; a team folder (the group may write it, not sticky) where a colleague
puts a link in place of begriffe.txt between the victim's load and save,
or would remove the victim's copy of the changes; the glossary's folder
removed and made again, its disk mounted anew at the same place; lock
files whose line its holder did not write or no longer holds.

Each row checks every file byte for byte and by mode, what the victim was
shown, and that nothing else of the victim's was touched.

Usage: test_team.py PROGRAM RUN
"""

import os
import shutil
import signal
import subprocess
import sys

from hostile import (ALREADY_OPEN, CHANGED_QUESTION, COPY, LOCK, SHARE_GID, TROTZDEM_LINE, VICTIM_GID, VICTIM_UID,
                     HostileSession, check, check_equal, check_untouched, entries, is_restore_question, make_dir, mode,
                     needs_root, put, read, run_main, snapshot, table)
from termika_gui import IGEL, RUN_COPY, THREE, file_bytes, run_copies, run_copy, wait_for

# The same size as THREE: every field has a fixed width.
THREE_CHANGED = [("Zebra", "gestreiftes Pferd Asiens")] + THREE[1:]
NOTES = "Meine Notizen, nicht für Termika\n".encode()


def documents(s):
    docs = make_dir(os.path.join(s.victim.home, "dokumente"), VICTIM_UID, VICTIM_GID, 0o700)
    put(os.path.join(docs, "notizen.txt"), NOTES, VICTIM_UID, VICTIM_GID, 0o600)
    return docs


def rewrite_keeping_time(s, how, records):
    """Another program of the victim's rewrites begriffe.txt in place at the
    same size and leaves its old time: cp -p from a file given that time
    by touch -r, or a write in place followed by touch -r."""
    before = os.stat(s.data_path)
    fresh = os.path.join(s.dir, "von-anderswo.txt")
    put(fresh, file_bytes(records), VICTIM_UID, VICTIM_GID, 0o644)
    if how == "cp -p":
        s.run_as(s.victim, ["touch", "-r", s.data_path, fresh])
        s.run_as(s.victim, ["cp", "-p", fresh, s.data_path])
    else:
        keep = os.path.join(s.dir, "zeit")
        put(keep, b"", VICTIM_UID, VICTIM_GID, 0o644)
        s.run_as(s.victim, ["touch", "-r", s.data_path, keep])
        s.run_as(s.victim, ["dd", "if=" + fresh, "of=" + s.data_path, "conv=notrunc", "status=none"])
        s.run_as(s.victim, ["touch", "-r", keep, s.data_path])
        os.remove(keep)
    os.remove(fresh)
    after = os.stat(s.data_path)
    check_equal((after.st_ino, after.st_size, after.st_mtime_ns), (before.st_ino, before.st_size,
                                                                     before.st_mtime_ns),
                "inode, size and time after the other program")
    check_equal(read(s.data_path), file_bytes(records), "begriffe.txt after the other program")


def rewritten_in_place(how, answer):
    def run(binary):
        with HostileSession(binary) as s:
            put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
            docs = documents(s)
            before = snapshot(docs)
            s.start()
            s.ready_without_box()
            s.add_entry(*IGEL)
            rewrite_keeping_time(s, how, THREE_CHANGED)
            s.wait_ready()
            s.key("alt+e")
            check_equal(s.box(s.app, "Return")[0], "Sätze speichern", "the save question")
            check_equal(s.box(s.app, answer), ("Sätze speichern", CHANGED_QUESTION, ["Ja", "Nein"]), "the question")
            if answer == "Return":
                check_equal(s.wait_exit(), 0, "exit status")
                check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
                check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
            else:
                s.wait_ready()
                check(s.app.poll() is None, "Termika ended after Nein")
                check_equal(read(s.data_path), file_bytes(THREE_CHANGED), "begriffe.txt after Nein")
                check_equal(read(run_copy(s.work)), file_bytes(THREE + [IGEL]), "the copy after Nein")
                s.key("alt+e")
                s.answer(s.app, "Escape")
                check_equal(s.wait_exit(), 0, "exit status")
                check_equal(read(s.data_path), file_bytes(THREE_CHANGED), "begriffe.txt at the end")
                check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
            check_equal(mode(s.data_path), oct(0o644), "mode of begriffe.txt")
            check_untouched(before, [docs], "the victim's documents")
    return run


def changed_during_restore_question(binary):
    # The state the save compares with is the file before the question.
    with HostileSession(binary) as s:
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        put(os.path.join(s.work, COPY), file_bytes(THREE + [IGEL]), VICTIM_UID, VICTIM_GID, 0o600)
        s.start()
        question = s.read_box()
        check(is_restore_question(question), "not the restore question: %r" % (question,))
        rewrite_keeping_time(s, "cp -p", THREE_CHANGED)
        s.answer(s.app, "Return")
        s.wait_ready()
        s.key("alt+e")
        check_equal(s.box(s.app, "Return")[0], "Sätze speichern", "the save question")
        check_equal(s.box(s.app, "Escape"), ("Sätze speichern", CHANGED_QUESTION, ["Ja", "Nein"]), "the question")
        s.wait_ready()
        check_equal(read(s.data_path), file_bytes(THREE_CHANGED), "begriffe.txt after Nein")
        s.key("alt+e")
        s.answer(s.app, "Return")
        s.answer(s.app, "Return")
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
        check_equal(mode(s.data_path), oct(0o644), "mode of begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")


other_programs = table([
    ("cp_p_overwritten", rewritten_in_place("cp -p", "Return")),
    ("cp_p_declined", rewritten_in_place("cp -p", "Escape")),
    ("dd_and_touch_r_declined", rewritten_in_place("touch -r", "Escape")),
    ("cp_p_during_restore_question", changed_during_restore_question),
])


# -- a team folder -------------------------------------------------------------------------


def refused_link(target, foreign):
    why = (", den ein anderer Benutzer in diesem Ordner angelegt hat, in den auch andere schreiben dürfen; Termika "
           "schreibt nicht hindurch." if foreign else
           ", eine Datei, die es nicht gibt. In einem Ordner, in den auch andere schreiben dürfen, legt Termika über "
           "einen Verweis keine Datei an.")
    return ("Sätze speichern", ["Die Datei begriffe.txt ist jetzt ein Verweis auf %s%s" % (target, why),
                                "Die Änderungen bleiben im Fenster. Entfernen Sie den Verweis und beenden Sie das "
                                "Programm erneut."], ["OK"])


def elsewhere_question(target):
    return ("Sätze speichern", ["Die Datei begriffe.txt führt seit dem Laden zu einer anderen Datei: Sie ist jetzt "
                                "ein Verweis auf %s." % target,
                                "Sollen die Datensätze trotzdem dort gespeichert werden?"], ["Ja", "Nein"])


def team_folder(s):
    """A folder of root's that the group may write (0770, not sticky), the
    victim and the colleague in the group; the victim's glossary in it."""
    co = s.co_user(groups=(SHARE_GID,))
    s.victim.groups = (SHARE_GID,)
    os.chown(s.work, 0, SHARE_GID)
    os.chmod(s.work, 0o770)
    put(s.data_path, file_bytes(THREE), VICTIM_UID, SHARE_GID, 0o664)
    return co


def link_planted_after_load(planter, dangling):
    def run(binary):
        with HostileSession(binary) as s:
            co = team_folder(s)
            docs = documents(s)
            thesis = os.path.join(s.victim.home, "diplomarbeit.txt")
            put(thesis, "Kapitel 1\n".encode(), VICTIM_UID, VICTIM_GID, 0o644)
            target = os.path.join(s.victim.home, ".bash_profile") if dangling else thesis
            before = snapshot(docs, thesis)
            s.start()
            s.ready_without_box()
            s.add_entry(*IGEL)
            who = co if planter == "co" else s.victim
            s.run_as(who, ["ln", "-sfn", target, s.data_path])
            s.wait_ready()
            s.key("alt+e")
            check_equal(s.box(s.app, "Return")[0], "Sätze speichern", "the save question")
            if planter == "co" or dangling:
                check_equal(s.box(s.app, "Return"), refused_link(target, planter == "co"), "the box")
            else:
                check_equal(s.box(s.app, "Escape"), elsewhere_question(target), "the question")
            s.wait_ready()
            check(s.app.poll() is None, "Termika ended")
            check_untouched(before, [docs, thesis], "the victim's files")
            check(not os.path.lexists(os.path.join(s.victim.home, ".bash_profile")), "a .bash_profile was made")
            check_equal(os.readlink(s.data_path), target, "the planted link")
            # The entries stay in the window and in the copy.
            copies = run_copies(s.work) + run_copies(s.victim.state)
            check_equal([read(p) for p in copies], [file_bytes(THREE + [IGEL])], "the copy of the changes")
            check_equal([mode(p) for p in copies], [oct(0o600)], "mode of the copy")
            if planter == "victim" and not dangling:
                # The victim's own link: Ja writes through it.
                s.key("alt+e")
                s.answer(s.app, "Return")
                s.answer(s.app, "Return")
                check_equal(s.wait_exit(), 0, "exit status")
                check_equal(read(thesis), file_bytes(THREE + [IGEL]), "the file the victim's link names")
            else:
                s.key("alt+e")
                s.answer(s.app, "Escape")
                check_equal(s.wait_exit(), 0, "exit status")
                check_untouched(before, [docs, thesis], "the victim's files at the end")
            check_equal(entries(s.work), ["begriffe.txt"], "files in the team folder")
            check_equal(os.readlink(s.data_path), target, "the link at the end")
    return run


NOT_SECURED = ("Termika", ["Die übernommenen Änderungen konnten nicht zusätzlich gesichert werden.",
                           "Sie sind erst sicher, wenn sie beim Beenden gespeichert werden."], ["OK"])


def taken_over(term):
    return ("Termika", ["Datensatz zum Begriff %s wurde übernommen!" % term], ["OK"])


def copy_out_of_reach(binary):
    # The copy lies where the colleague cannot remove it: the colleague
    # removes whatever of the victim's lies in the team folder, the run is
    # killed, and the next start offers the changes.
    with HostileSession(binary) as s:
        co = team_folder(s)
        s.start()
        s.ready_without_box()
        check_equal(s.add_entry(*IGEL), [taken_over("Igel")], "boxes after Erfassen")
        copy = run_copy(s.victim.state)
        check_equal((read(copy), mode(copy), os.stat(copy).st_uid), (file_bytes(THREE + [IGEL]), oct(0o600),
                                                                     VICTIM_UID), "the copy in the state directory")
        check_equal(entries(s.work), sorted(["begriffe.txt", LOCK]), "files in the team folder")
        s.run_as(co, ["sh", "-c", "rm -f .begriffe.txt.*"], cwd=s.work)
        os.kill(s.app.pid, signal.SIGKILL)
        s.wait_exit()
        s.start()
        question = s.read_box()
        check(is_restore_question(question), "not the restore question: %r" % (question,))
        s.answer(s.app, "Return")
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
        check_equal(mode(s.data_path), oct(0o664), "mode of begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the team folder")
        check_equal(entries(s.victim.state), [], "files in the state directory")


def no_place_out_of_reach(binary):
    # No state directory to be had: no copy in the team folder either, and
    # the victim is told at the commit.
    with HostileSession(binary) as s:
        team_folder(s)
        no_state = make_dir(os.path.join(s.dir, "kein-zustand"), 0, 0, 0o555)
        s.start(extra_env={"XDG_STATE_HOME": no_state})
        s.ready_without_box()
        check_equal(s.add_entry(*IGEL), [NOT_SECURED, taken_over("Igel")], "boxes after Erfassen")
        check_equal(entries(s.work), sorted(["begriffe.txt", LOCK]), "files in the team folder")
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the team folder")
        check_equal(entries(no_state), [], "files in XDG_STATE_HOME")


def state_home_through_colleagues_link(binary):
    # XDG_STATE_HOME names a place in the team folder where the colleague
    # planted a link to a folder of his own: no state directory is made on
    # that way, no copy is kept there, and the victim is told.
    with HostileSession(binary) as s:
        co = team_folder(s)
        trap = make_dir(os.path.join(co.home, "falle"), co.uid, co.gid, 0o777)
        os.chmod(co.home, 0o755)
        state_home = os.path.join(s.work, "zustand")
        s.run_as(co, ["ln", "-s", trap, state_home])
        s.start(extra_env={"XDG_STATE_HOME": state_home})
        s.ready_without_box()
        check_equal(s.add_entry(*IGEL), [NOT_SECURED, taken_over("Igel")], "boxes after Erfassen")
        check_equal(entries(trap), [], "the colleague's folder")
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
        check_equal(entries(trap), [], "the colleague's folder at the end")
        check_equal(entries(s.work), ["begriffe.txt", "zustand"], "files in the team folder")
        check_equal(os.readlink(state_home), trap, "the colleague's link")


team_folders = table([
    ("colleagues_link_to_a_missing_login_file", link_planted_after_load("co", True)),
    ("colleagues_link_to_the_victims_thesis", link_planted_after_load("co", False)),
    ("victims_own_link_to_a_missing_file", link_planted_after_load("victim", True)),
    ("victims_own_link_to_the_thesis_asked", link_planted_after_load("victim", False)),
    ("copy_out_of_the_colleagues_reach", copy_out_of_reach),
    ("no_place_out_of_reach_told", no_place_out_of_reach),
    ("state_home_through_the_colleagues_link", state_home_through_colleagues_link),
])


# -- the folder and its disk go away and come back ------------------------------------------


FOLDER_GONE = ("Termika", ["Die Datensätze konnten nicht gespeichert werden, Fehler Nr. 53",
                           "Der Ordner der Datei begriffe.txt ist nicht mehr vorhanden. Legen Sie ihn wieder an und "
                           "beenden Sie das Programm erneut."], ["OK"])


def new_file_mode():
    mask = os.umask(0)
    os.umask(mask)
    return oct(0o666 & ~mask)


def folder_made_again(binary):
    # The save finds the folder by its path when it runs: once the user has
    # made it again, as the box says, the next try saves there.
    with HostileSession(binary) as s:
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        s.start()
        s.ready_without_box()
        s.add_entry(*IGEL)
        shutil.rmtree(s.work)
        s.wait_ready()
        s.key("alt+e")
        check_equal(s.box(s.app, "Return")[0], "Sätze speichern", "the save question")
        check_equal(s.box(s.app, "Return"), FOLDER_GONE, "the failed save")
        make_dir(s.work, VICTIM_UID, VICTIM_GID, 0o755)
        s.wait_ready()
        s.key("alt+e")
        check_equal(s.box(s.app, "Return")[0], "Sätze speichern", "the save question again")
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt in the folder made again")
        check_equal(mode(s.data_path), new_file_mode(), "mode of begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the folder made again")


def mounted_again(binary):
    # A stick pulled and put back, a share mounted again: the save goes to
    # the file that the path shows now, not into the detached old mount.
    needs_root("mounting a tmpfs")
    with HostileSession(binary) as s:
        stick = os.path.join(s.work, "stick")
        s.mount_tmpfs(stick)
        os.chown(stick, VICTIM_UID, VICTIM_GID)
        path = os.path.join(stick, "begriffe.txt")
        put(path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        s.start(cwd=stick)
        s.ready_without_box()
        s.add_entry(*IGEL)
        old_mount = os.open(stick, os.O_RDONLY | os.O_DIRECTORY)
        try:
            subprocess.run(["umount", "-l", stick], check=True)
            s.mounts.remove(stick)
            s.mount_tmpfs(stick)
            os.chown(stick, VICTIM_UID, VICTIM_GID)
            put(path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
            s.wait_ready()
            s.key("alt+e")
            check_equal(s.box(s.app, "Return")[0], "Sätze speichern", "the save question")
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(path), file_bytes(THREE + [IGEL]), "begriffe.txt on the disk mounted again")
            check_equal(mode(path), oct(0o644), "mode of begriffe.txt")
            check_equal(entries(stick), ["begriffe.txt"], "files on the disk mounted again")
            old = "/proc/self/fd/%d" % old_mount
            check_equal(read(os.path.join(old, "begriffe.txt")), file_bytes(THREE), "begriffe.txt on the old mount")
            # Only what the run left there when the disk went: its lock file
            # and copy, which nobody sees any more.
            check_equal(sorted(n for n in os.listdir(old) if n != LOCK and not RUN_COPY.search(n)), ["begriffe.txt"],
                        "files on the old mount")
        finally:
            os.close(old_mount)


folders_gone = table([
    ("folder_removed_and_made_again", folder_made_again),
    ("disk_mounted_again", mounted_again),
])


# -- lock files and their lines -----------------------------------------------------------------

ANOTHER_USER = "Geöffnet hat sie ein anderer Benutzer."
NAMES_NOBODY = ("Termika", [ALREADY_OPEN, ANOTHER_USER, TROTZDEM_LINE], ["OK"])

# Holds OFD locks on the files named, as a run of the program does, until
# its standard input closes.
HOLDER = """
import fcntl, os, struct, sys
fds = []
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDWR)
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hh4xqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))
    fds.append(fd)
print("held", flush=True)
sys.stdin.read()
"""


def hold(s, user, *paths):
    proc = subprocess.Popen(user.prefix() + ["/usr/bin/python3", "-c", HOLDER] + list(paths), env=user.env,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=s.work, start_new_session=True)
    s.processes.append(proc)
    check_equal(proc.stdout.readline(), b"held\n", "the lock holder")
    return proc


def release(proc):
    proc.stdin.close()
    proc.wait()


def refused_start(s, expected):
    """The victim's start is refused at once with the box expected."""
    late = s.launch(settle=False)
    check_equal(s.box(late, "Return"), expected, "the box of the refused start")
    check_equal(s.wait_exit(proc=late), 1, "exit status of the refused start")


def own_stale_lock_while_colleague_holds(binary):
    # The victim's own lock file of a crashed run lies beside the file, the
    # colleague holds the glossary: the box does not name the victim.
    with HostileSession(binary) as s:
        co = team_folder(s)
        lock = os.path.join(s.work, LOCK)
        put(lock, b"4242 %d 1798100000 %s\n" % (VICTIM_UID, os.uname().nodename.encode()), VICTIM_UID, VICTIM_GID,
            0o600)
        before = snapshot(lock)
        holder = hold(s, co, s.data_path)
        refused_start(s, NAMES_NOBODY)
        release(holder)
        check_untouched(before, [lock], "the victim's stale lock file")
        check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt")


def colleagues_own_words(binary):
    # The colleague holds the glossary and writes his own text into a lock
    # line that names root on another machine: it is not shown.
    with HostileSession(binary) as s:
        co = team_folder(s)
        lock = os.path.join(s.work, LOCK)
        put(lock, b"1 0 1798100000 Verwaltungsserver\n", co.uid, co.gid, 0o644)
        before = snapshot(lock)
        holder = hold(s, co, s.data_path, lock)
        refused_start(s, NAMES_NOBODY)
        release(holder)
        check_untouched(before, [lock], "the colleague's lock file")
        check_equal(entries(s.work), sorted(["begriffe.txt", LOCK]), "files in the team folder")


def fifo_as_lock_file(binary):
    # A FIFO under the lock file's name while another process holds the
    # glossary: the refused start reads no line from it and does not hang.
    with HostileSession(binary) as s:
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        fifo = os.path.join(s.work, LOCK)
        s.run_as(s.victim, ["mkfifo", "-m", "0600", fifo])
        holder = hold(s, s.victim, s.data_path)
        refused_start(s, NAMES_NOBODY)
        release(holder)
        check(os.path.exists(fifo), "the FIFO is gone")
        check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt")


def start_while_the_holder_ends(binary):
    # The glossary's holder lets go while the start waits for its window
    # (as a window does in its last save): the start claims it again and
    # opens, instead of being refused.
    with HostileSession(binary) as s:
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        holder = hold(s, s.victim, s.data_path)
        s.app = s.launch(settle=False, extra_env={"QT_LOGGING_RULES": "termika.lock.info=true"})
        wait_for("the first claim refused", lambda: "refused:" in s.output(s.app) or s.app.poll() is not None)
        release(holder)
        s.main_window = s.wait_main_window(s.app)
        s.ready_without_box()
        s.add_entry(*IGEL)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")


lock_lines = table([
    ("own_stale_lock_while_a_colleague_holds", own_stale_lock_while_colleague_holds),
    ("colleagues_own_words_in_the_line", colleagues_own_words),
    ("fifo_as_lock_file", fifo_as_lock_file),
    ("start_while_the_holder_ends", start_while_the_holder_ends),
])


RUNS = {
    "other_programs": other_programs,
    "team_folders": team_folders,
    "folders_gone": folders_gone,
    "lock_lines": lock_lines,
}

if __name__ == "__main__":
    sys.exit(run_main(RUNS))
