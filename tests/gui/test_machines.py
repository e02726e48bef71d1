#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""One glossary on a network share, mounted on two machines (machines.py):
the second machine's save soon after the first's is asked about, within
the share's attribute cache.

Each row checks every file of the share byte for byte and by mode, the
state directories, what the victim was shown, and that nothing else of the
victim's was touched.

Usage: test_machines.py PROGRAM RUN
"""

import os
import sys
import time

from hostile import (CHANGED_QUESTION, VICTIM_GID, VICTIM_UID, check_equal, check_untouched, entries,
                     make_dir, mode, put, read, run_main, snapshot, table)
from machines import MachinesSession
from termika_gui import Skip, file_bytes

THREE = [
    ("Zebra", "gestreiftes Pferd Afrikas"),
    ("Apfel", "Kernobst"),
    ("Maus", "kleines Nagetier"),
]
IGEL = ("Igel", "stachliges Säugetier")
DACHS = ("Dachs", "Marder mit weißem Kopfstreif")
NOTES = "Meine Notizen, nicht für Termika\n".encode()
# A lock line is refreshed this often in these runs, so that a refresh is
# seen within a second or two.
REFRESH = {"TERMIKA_LOCK_REFRESH_MS": "200"}
# How long sshfs answers for a file's attributes from its own cache, in
# seconds (its cache_timeout).
ATTRIBUTE_CACHE = 20


class Share:
    """The glossary on the server and what else of the victim's lies
    around it, to be found untouched at the end."""

    def __init__(self, s):
        self.s = s
        self.path = os.path.join(s.folder, "begriffe.txt")
        put(self.path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        put(os.path.join(s.folder, "notizen.txt"), NOTES, VICTIM_UID, VICTIM_GID, 0o644)
        self.others = [os.path.join(s.folder, "notizen.txt")]
        for machine in s.machines:
            docs = make_dir(os.path.join(machine.home, "dokumente"), VICTIM_UID, VICTIM_GID, 0o700)
            put(os.path.join(docs, "notizen.txt"), NOTES, VICTIM_UID, VICTIM_GID, 0o600)
            self.others.append(docs)
        self.before = snapshot(*self.others)

    def check_files(self, records, *extra):
        """The share holds the glossary with records, its notes and the
        files named; nothing else of the victim's was touched."""
        check_equal(read(self.path), file_bytes(records), "begriffe.txt on the server")
        check_equal(mode(self.path), oct(0o644), "mode of begriffe.txt")
        check_equal(entries(self.s.folder), sorted(["begriffe.txt", "notizen.txt"] + list(extra)),
                    "files in the share")
        check_untouched(self.before, self.others, "the victim's other files")


def copies(machine):
    """The copies of changes in a machine's state directory."""
    return [os.path.join(machine.state, n) for n in entries(machine.state) or [] if ".ungespeichert" in n]


def check_copy(machine, records):
    found = copies(machine)
    check_equal([(read(p), mode(p)) for p in found], [(file_bytes(records), oct(0o600))] if records else [],
                "the copies of changes on " + machine.host)


def second_machine_saves_within_the_cache(binary):
    # Both machines have the glossary open; the first saves an entry, the
    # second saves its own seconds later, within the attribute cache of its
    # mount: it is asked, and Nein keeps the first's entry.
    with MachinesSession(binary) as s:
        a, b = s.machines
        share = Share(s)
        first = s.start_on(a, extra_env=REFRESH)
        s.ready_without_box()
        second = s.start_on(b, args=["--trotzdem"], extra_env=REFRESH)
        s.ready_without_box()
        loaded = time.monotonic()
        s.focus_run(first)
        s.add_entry(*IGEL)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status on " + a.host)
        check_equal(read(share.path), file_bytes(THREE + [IGEL]), "begriffe.txt after the first machine's save")
        s.focus_run(second)
        s.add_entry(*DACHS)
        s.key("alt+e")
        check_equal(s.box(s.app, "Return")[0], "Sätze speichern", "the save question")
        asked = time.monotonic() - loaded
        print("  the second machine saved %.1f s after it loaded" % asked)
        check_equal(s.box(s.app, "Escape"), ("Sätze speichern", CHANGED_QUESTION, ["Ja", "Nein"]), "the question")
        s.wait_ready()
        check_equal(read(share.path), file_bytes(THREE + [IGEL]), "begriffe.txt after Nein")
        s.key("alt+e")
        s.answer(s.app, "Escape")
        check_equal(s.wait_exit(), 0, "exit status on " + b.host)
        share.check_files(THREE + [IGEL])
        check_copy(a, [])
        check_copy(b, [])
        beyond_the_cache(asked, "save")


def beyond_the_cache(seconds, what):
    if seconds >= ATTRIBUTE_CACHE:
        # Past the cache every mount reads the file anew.
        raise Skip("the second machine's %s came %.1f s after it had seen the file, beyond sshfs's attribute cache "
                   "of %d s: on a machine this busy the row does not show what it is for"
                   % (what, seconds, ATTRIBUTE_CACHE))


saves = table([
    ("second_machine_saves_within_the_cache", second_machine_saves_within_the_cache),
])


RUNS = {
    "saves": saves,
}

if __name__ == "__main__":
    sys.exit(run_main(RUNS))
