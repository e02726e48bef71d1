#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A glossary where a team works: other programs that rewrite it in place
at the same size with its old time, also while the restore question is
open.

Each row checks every file byte for byte and by mode, what the victim was
shown, and that nothing else of the victim's was touched.

Usage: test_team.py PROGRAM RUN
"""

import os
import sys

from hostile import (CHANGED_QUESTION, COPY, VICTIM_GID, VICTIM_UID, HostileSession, check, check_equal,
                     check_untouched, entries, is_restore_question, make_dir, mode, put, read, run_main, snapshot,
                     table)
from termika_gui import file_bytes

THREE = [
    ("Zebra", "gestreiftes Pferd Afrikas"),
    ("Apfel", "Kernobst"),
    ("Maus", "kleines Nagetier"),
]
# The same size as THREE: every field has a fixed width.
THREE_CHANGED = [("Zebra", "gestreiftes Pferd Asiens")] + THREE[1:]
IGEL = ("Igel", "stachliges Säugetier")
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
                check_equal(read(os.path.join(s.work, COPY)), file_bytes(THREE + [IGEL]), "the copy after Nein")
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


RUNS = {
    "other_programs": other_programs,
}

if __name__ == "__main__":
    sys.exit(run_main(RUNS))
