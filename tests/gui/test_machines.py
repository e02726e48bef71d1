#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""One glossary on a network share, mounted on two machines (machines.py):
the first machine's run holds it and the second's start is refused with a
box that names user, machine, time and the holder's last sign of life, or
opens with --trotzdem (whose presence file keeps later starts out after
the holder's orderly end); the holder's lock line is refreshed in place and
never overwritten while it lives, and a killed holder keeps nobody out
once its line is stale; the second machine's save soon after the first's
is asked about, within the share's attribute cache; each machine keeps its
copy of the changes in its own state directory, none on the share, an
orderly end leaves the other machine's copy, and a killed run's entry waits
for its own machine's next start.

Each row checks every file of the share byte for byte and by mode, the
state directories, what the victim was shown, and that nothing else of the
victim's was touched.

Usage: test_machines.py PROGRAM RUN
"""

import datetime
import os
import pwd
import re
import signal
import sys
import time

from hostile import (ALREADY_OPEN, CHANGED_QUESTION, LOCK, TROTZDEM_LINE, VICTIM_GID, VICTIM_UID, check,
                     check_equal, check_untouched, entries, is_restore_question, make_dir, mode, put, read, run_main, snapshot, table)
from machines import MachinesSession, fields
from termika_gui import IGEL, THREE, Skip, file_bytes, wait_for

DACHS = ("Dachs", "Marder mit weißem Kopfstreif")
NOTES = "Meine Notizen, nicht für Termika\n".encode()
# A lock line is refreshed this often in these runs, so that a refresh is
# seen within a second or two.
REFRESH = {"TERMIKA_LOCK_REFRESH_MS": "200"}
# How long sshfs answers for a file's attributes from its own cache, in
# seconds (its cache_timeout).
ATTRIBUTE_CACHE = 20
# The age at which a lock line no longer keeps anyone out, in seconds.
FRESH_LIMIT = 120


class Share:
    """The glossary on the server and what else of the victim's lies
    around it, to be found untouched at the end."""

    def __init__(self, s):
        self.s = s
        self.path = os.path.join(s.folder, "begriffe.txt")
        self.lock = os.path.join(s.folder, LOCK)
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

    def line(self):
        return fields(read(self.lock))


def copies(machine):
    """The copies of changes in a machine's state directory."""
    return [os.path.join(machine.state, n) for n in entries(machine.state) or [] if ".ungespeichert" in n]


def check_copy(machine, records):
    found = copies(machine)
    check_equal([(read(p), mode(p)) for p in found], [(file_bytes(records), oct(0o600))] if records else [],
                "the copies of changes on " + machine.host)


def presence(s, machine, proc):
    """The name of the presence file that the --trotzdem run proc on
    machine keeps in the share, once its line names that run."""
    prefix = "%s.%s.%d." % (LOCK, machine.host, proc.pid)
    names = [n for n in entries(s.folder) or [] if n.startswith(prefix)]
    check_equal(len(names), 1, "presence files of the --trotzdem run on " + machine.host)
    path = os.path.join(s.folder, names[0])
    line = fields(read(path))
    check_equal(line[:2] + line[3:4], (proc.pid, VICTIM_UID, machine.host), "the --trotzdem run's presence line")
    check_equal(mode(path), oct(0o600), "mode of the presence file")
    return names[0]


def check_holder_box(shown, host, since):
    """The box of a start refused because a run of the victim on host holds
    the file since the time since."""
    title, lines, buttons = shown
    print("  the refused start said: %r" % (lines,))
    check_equal((title, lines[0], lines[-1], buttons), ("Termika", ALREADY_OPEN, TROTZDEM_LINE, ["OK"]),
                "the box of the refused start")
    # For a holder on another machine, when it last showed a sign of life.
    check_equal(len(lines), 4, "lines of the box")
    alive = re.fullmatch(r"Das Fenster dort hat sich zuletzt am (\d\d\.\d\d\.\d{4}, \d\d:\d\d:\d\d) Uhr gemeldet\. "
                         r"Meldet es sich zwei Minuten lang nicht mehr, öffnet Termika die Datei wieder ohne diese "
                         r"Meldung\.", lines[2])
    check(alive, "the line on the holder's sign of life: %r" % (lines[2],))
    last_sign = datetime.datetime.strptime(alive.group(1), "%d.%m.%Y, %H:%M:%S").replace(tzinfo=datetime.timezone.utc)
    check(since - datetime.timedelta(seconds=1) <= last_sign <= now(),
          "the holder's last sign of life %s is not within its run (%s)" % (last_sign, since))
    match = re.fullmatch(r"Geöffnet hat sie (\S+) auf dem Rechner (\S+) am (\d\d\.\d\d\.\d{4}, \d\d:\d\d) Uhr\.",
                         lines[1])
    check(match, "the holder's line: %r" % (lines[1],))
    check_equal(match.group(1, 2), (pwd.getpwuid(VICTIM_UID).pw_name, host), "user and machine of the holder")
    shown_since = datetime.datetime.strptime(match.group(3), "%d.%m.%Y, %H:%M").replace(
        tzinfo=datetime.timezone.utc)
    check(since - datetime.timedelta(minutes=1) <= shown_since <= datetime.datetime.now(datetime.timezone.utc),
          "the holder's start %s is not the holder's (%s)" % (shown_since, since))


def refused(s, machine, host, since):
    late = s.launch_on(machine, extra_env=REFRESH, settle=False)
    check_holder_box(s.read_box(late), host, since)
    s.answer(late, "Return")
    check_equal(s.wait_exit(proc=late), 1, "exit status of the refused start")


def now():
    return datetime.datetime.now(datetime.timezone.utc)


def opened(s, machine, *args):
    """Starts the program on machine, waits for its window without a box and
    makes it the run the keys go to."""
    proc = s.start_on(machine, args=args, extra_env=REFRESH)
    s.ready_without_box()
    return proc


def holding(s, share, machine):
    """Starts the holder on machine; returns its lock line's fields once it
    has written them."""
    since = now()
    opened(s, machine)
    line = share.line()
    check_equal(line[:2] + line[3:4], (s.app.pid, VICTIM_UID, machine.host), "the holder's lock line")
    return since, line


def check_refreshed(share, line, inode):
    """The lock line is still the holder's, in the same file, and newer."""
    wait_for("a refresh of the holder's line", lambda: share.line()[4] > line[4], timeout=FRESH_LIMIT / 20)
    check_equal(share.line()[:4], line[:4], "the holder's lock line")
    check_equal(os.stat(share.lock).st_ino, inode, "the lock file's inode")


def refused_naming_the_first_machine(binary):
    with MachinesSession(binary) as s:
        a, b = s.machines
        share = Share(s)
        since, line = holding(s, share, a)
        inode = os.stat(share.lock).st_ino
        refused(s, b, a.host, since)
        check_refreshed(share, line, inode)
        check_equal(entries(b.state), None, "the state directory of " + b.host)
        share.check_files(THREE, LOCK)
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status")
        share.check_files(THREE)


def trotzdem_opens_beside_the_holder(binary):
    with MachinesSession(binary) as s:
        a, b = s.machines
        share = Share(s)
        since, line = holding(s, share, a)
        first = s.app
        inode = os.stat(share.lock).st_ino
        opened(s, b, "--trotzdem")
        check_refreshed(share, line, inode)
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status on " + b.host)
        check_refreshed(share, line, inode)
        share.check_files(THREE, LOCK)
        # Still the holder: a later start on the second machine is refused.
        refused(s, b, a.host, since)
        s.focus_run(first)
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status on " + a.host)
        share.check_files(THREE)


def age(s, share, seconds):
    """Sets the lock line's sign of life back, in place, as the victim: as
    if its holder had gone that long ago."""
    pid, uid, start, host, alive = share.line()
    old = b"%d %d %d %s %d\n" % (pid, uid, start, host.encode(), alive - seconds)
    s.run_as(s.victim, ["/usr/bin/python3", "-c", "import os, sys\nfd = os.open(sys.argv[1], os.O_WRONLY)\n"
                        "os.pwrite(fd, sys.argv[2].encode(), 0)\nos.ftruncate(fd, len(sys.argv[2]))",
                        share.lock, old.decode()])
    return old


def killed_and_aged(s, share, a, b, since, line):
    """Kills the holder on a: its line keeps b out while it is fresh, and
    no longer once it is stale; b then holds the file."""
    os.kill(s.app.pid, signal.SIGKILL)
    s.wait_exit()
    check_equal(share.line()[:4], line[:4], "the killed holder's line")
    refused(s, b, a.host, since)
    # Not waiting two minutes: the line is made older by hand.
    stale = age(s, share, FRESH_LIMIT + 10)
    opened(s, b)
    check_equal(share.line()[:2] + share.line()[3:4], (s.app.pid, VICTIM_UID, b.host), "the new holder's line")
    check(read(share.lock) != stale, "the stale line is still there")


def killed_holder_let_in_once_stale(binary):
    with MachinesSession(binary) as s:
        a, b = s.machines
        share = Share(s)
        since, line = holding(s, share, a)
        killed_and_aged(s, share, a, b, since, line)
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status on " + b.host)
        share.check_files(THREE)
        check_equal(entries(a.state), None, "the state directory of " + a.host)
        check_equal(entries(b.state), None, "the state directory of " + b.host)


holders = table([
    ("refused_naming_the_first_machine", refused_naming_the_first_machine),
    ("trotzdem_opens_beside_the_holder", trotzdem_opens_beside_the_holder),
    ("killed_holder_let_in_once_stale", killed_holder_let_in_once_stale),
])


def second_machine_saves_within_the_cache(binary):
    # Both machines have the glossary open; the first saves an entry, the
    # second saves its own seconds later, within the attribute cache of its
    # mount: it is asked, and Nein keeps the first's entry.
    with MachinesSession(binary) as s:
        a, b = s.machines
        share = Share(s)
        first = opened(s, a)
        second = opened(s, b, "--trotzdem")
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
        if asked >= ATTRIBUTE_CACHE:
            # Past the cache every mount reads the file anew.
            raise Skip("the second machine saved %.1f s after it loaded, beyond sshfs's attribute cache of %d s: on "
                       "a machine this busy the row does not show what it is for" % (asked, ATTRIBUTE_CACHE))


saves = table([
    ("second_machine_saves_within_the_cache", second_machine_saves_within_the_cache),
])


def copies_in_each_machines_state_directory(binary):
    # Each machine keeps its copy of the changes in its own state
    # directory, none on the share; the first's orderly end leaves the
    # second's copy, which its next start offers once its run was killed.
    with MachinesSession(binary) as s:
        a, b = s.machines
        share = Share(s)
        first = opened(s, a)
        s.add_entry(*IGEL)
        opened(s, b, "--trotzdem")
        s.add_entry(*DACHS)
        check_copy(a, THREE + [IGEL])
        check_copy(b, THREE + [DACHS])
        second = s.app
        share.check_files(THREE, LOCK, presence(s, b, second))
        s.focus_run(first)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status on " + a.host)
        check_copy(a, [])
        check_copy(b, THREE + [DACHS])
        os.kill(second.pid, signal.SIGKILL)
        s.wait_exit(proc=second)
        check_copy(b, THREE + [DACHS])
        s.start_on(b, extra_env=REFRESH)
        question = s.read_box()
        check(is_restore_question(question), "not the restore question: %r" % (question,))
        s.answer(s.app, "Escape")
        s.ready_without_box()
        check_copy(b, [])
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status on " + b.host)
        share.check_files(THREE + [IGEL])
        check_copy(a, [])


def killed_machines_entry_in_its_own_copy(binary):
    # The first machine's run is killed with a committed entry: the second
    # machine, let in once the line is stale, is not offered it; the first
    # machine's next start is.
    with MachinesSession(binary) as s:
        a, b = s.machines
        share = Share(s)
        since, line = holding(s, share, a)
        s.add_entry(*IGEL)
        check_copy(a, THREE + [IGEL])
        killed_and_aged(s, share, a, b, since, line)
        check_copy(b, [])
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status on " + b.host)
        share.check_files(THREE)
        check_copy(a, THREE + [IGEL])
        s.start_on(a, extra_env=REFRESH)
        question = s.read_box()
        check(is_restore_question(question), "not the restore question: %r" % (question,))
        s.answer(s.app, "Return")
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        share.check_files(THREE + [IGEL])
        check_copy(a, [])
        check_copy(b, [])


copies_run = table([
    ("in_each_machines_state_directory", copies_in_each_machines_state_directory),
    ("killed_machines_entry_in_its_own_copy", killed_machines_entry_in_its_own_copy),
])


def orderly_end_beside_the_other_machines_trotzdem_window(binary):
    # The first machine's run ends in order while a --trotzdem window on
    # the second edits: that window still counts as holding the file, and
    # an ordinary start on the first machine is refused. Its lock on byte 1
    # does not cross the share; its presence file, whose line it refreshes
    # as a holder does, is what the start sees.
    with MachinesSession(binary) as s:
        a, b = s.machines
        share = Share(s)
        holding(s, share, a)
        first = s.app
        since = now()
        opened(s, b, "--trotzdem")
        s.add_entry(*DACHS)
        second = s.app
        mark = presence(s, b, second)
        s.focus_run(first)
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status on " + a.host)
        check_copy(b, THREE + [DACHS])
        share.check_files(THREE, mark)
        late = s.launch_on(a, extra_env=REFRESH, settle=False)
        title, lines, buttons = s.read_box(late)
        print("  the refused start said: %r" % (lines,))
        check_equal((title, lines[0], lines[-1], buttons), ("Termika", ALREADY_OPEN, TROTZDEM_LINE, ["OK"]),
                    "the box of the start beside the --trotzdem window")
        match = re.fullmatch(r"Das andere Fenster hat (\S+) auf dem Rechner (\S+) am (\d\d\.\d\d\.\d{4}, "
                             r"\d\d:\d\d) Uhr mit der Option --trotzdem gestartet\.", lines[1])
        check(match, "the line on the --trotzdem window: %r" % (lines[1],))
        check_equal(match.group(1, 2), (pwd.getpwuid(VICTIM_UID).pw_name, b.host), "user and machine of the window")
        shown = datetime.datetime.strptime(match.group(3), "%d.%m.%Y, %H:%M").replace(tzinfo=datetime.timezone.utc)
        check(since - datetime.timedelta(minutes=1) <= shown <= now(), "the window's start %s" % (shown,))
        check_equal(len(lines), 4, "lines of the box")
        check(lines[2].startswith("Das Fenster dort hat sich zuletzt am "), "the sign of life: %r" % (lines[2],))
        # The refused start left nothing on the share.
        share.check_files(THREE, mark)
        s.answer(late, "Return")
        check_equal(s.wait_exit(proc=late), 1, "exit status of the refused start")
        s.focus_run(second)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status on " + b.host)
        share.check_files(THREE + [DACHS])
        check_copy(b, [])


trotzdem_elsewhere = table([
    ("orderly_end_beside_the_other_machines_trotzdem_window", orderly_end_beside_the_other_machines_trotzdem_window),
])


RUNS = {
    "holders": holders,
    "saves": saves,
    "copies": copies_run,
    "trotzdem_elsewhere": trotzdem_elsewhere,
}

if __name__ == "__main__":
    sys.exit(run_main(RUNS))
