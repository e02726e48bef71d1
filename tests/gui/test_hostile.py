#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A co-user who may write the glossary's directory works against the
victim: planted links and files beside begriffe.txt, a link in place of
begriffe.txt in a sticky world-writable directory, locks nobody holds,
files of the user's own that look like leftovers, and a glossary that is
open to the co-user but not its companions.

Each run checks every file byte for byte and by mode, the boxes the victim
was shown, and that the victim's other files stayed as they were.

Usage: test_hostile.py PROGRAM RUN
"""

import os
import signal
import socket
import stat
import sys

from hostile import (ALREADY_OPEN, CO_GID, CO_UID, COPY, IS_ROOT, LOCK, SHARE_GID, TROTZDEM_LINE, VICTIM_GID,
                     VICTIM_UID, HostileSession, check, check_equal, check_untouched, entries, file_key,
                     is_restore_question, make_dir, mode, needs_root, own, put, read, run_main, snapshot, table,
                     taken_over)
from termika_gui import IGEL, THREE, file_bytes, run_copy

TRAP = [("Falle", "vom Mitbenutzer untergeschoben")]
NOT_FOLLOWED = ("Die Datei begriffe.txt ist ein Verweis, den ein anderer Benutzer in diesem Ordner angelegt hat, in "
                "den auch andere schreiben dürfen; Termika folgt ihm nicht. Entfernen Sie ihn, oder starten Sie "
                "Termika in einem anderen Ordner.")
NOTES = "Meine Notizen, nicht für Termika\n".encode()
ANOTHER_USER = "Geöffnet hat sie ein anderer Benutzer."


def sticky_share(s):
    """The glossary in a directory like /tmp: root's, mode 1777."""
    own_dir = s.work
    os.chown(own_dir, 0, 0)
    os.chmod(own_dir, 0o1777)
    put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)


def documents(s):
    """The victim's other files, which nothing may touch."""
    docs = make_dir(os.path.join(s.victim.home, "dokumente"), VICTIM_UID, VICTIM_GID, 0o700)
    put(os.path.join(docs, "notizen.txt"), NOTES, VICTIM_UID, VICTIM_GID, 0o600)
    return docs


def state_file(s, suffix):
    real = os.path.realpath(s.data_path)
    return os.path.join(s.victim.state, "begriffe.txt-%s.%s" % (file_key(real), suffix))


# -- a planted link named like a companion file ---------------------------------


def planted_link(name, dangling):
    def run(binary):
        with HostileSession(binary) as s:
            co = s.co_user()
            sticky_share(s)
            docs = documents(s)
            target = os.path.join(docs, "neu.txt" if dangling else "notizen.txt")
            planted = os.path.join(s.work, name)
            s.run_as(co, ["ln", "-s", target, planted])
            before = snapshot(docs)

            s.start()
            s.ready_without_box()
            check_equal(s.add_entry(*IGEL), [taken_over("Igel")], "boxes after Erfassen")
            check_equal(os.readlink(planted), target, "the planted link")
            check_untouched(before, [docs], "the victim's documents")
            # The copy goes beside under its run's name, which the planted
            # name of the earlier version's copy does not take.
            copy = run_copy(s.work)
            if name != COPY:
                check(os.path.exists(state_file(s, "lock")), "no lock in the state directory")
                check_equal(mode(state_file(s, "lock")), oct(0o600), "mode of the lock")
            check_equal(read(copy), file_bytes(THREE + [IGEL]), "the copy of the changes")
            check_equal(mode(copy), oct(0o600), "mode of the copy")
            check_equal(os.stat(copy).st_uid, VICTIM_UID, "owner of the copy")

            check_equal(s.end_with_save()[0], "Sätze speichern", "title of the save question")
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
            check_equal(mode(s.data_path), oct(0o644), "mode of begriffe.txt")
            check_equal(entries(s.work), sorted(["begriffe.txt", name]), "files in the directory")
            check_equal(os.readlink(planted), target, "the planted link at the end")
            check_untouched(before, [docs], "the victim's documents at the end")
            check_equal(entries(s.victim.state) or [], [], "files in the state directory")
    return run


def planted_special(name, kind):
    """A FIFO or a directory under a companion's name: neither hangs the
    start nor is taken for the program's own."""
    def run(binary):
        with HostileSession(binary) as s:
            co = s.co_user()
            sticky_share(s)
            planted = os.path.join(s.work, name)
            s.run_as(co, ["mkfifo" if kind == "fifo" else "mkdir", "-m", "0777", planted])
            s.start()
            s.ready_without_box()
            check_equal(s.add_entry(*IGEL), [taken_over("Igel")], "boxes after Erfassen")
            copy = run_copy(s.work)
            check_equal(read(copy), file_bytes(THREE + [IGEL]), "the copy of the changes")
            check_equal(mode(copy), oct(0o600), "mode of the copy")
            s.end_with_save()
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
            st = os.lstat(planted)
            check_equal((stat.S_ISFIFO(st.st_mode) if kind == "fifo" else stat.S_ISDIR(st.st_mode), st.st_uid),
                        (True, CO_UID), "the planted " + kind)
            check_equal(entries(s.work), sorted(["begriffe.txt", name]), "files in the directory")
            check_equal(entries(s.victim.state) or [], [], "files in the state directory")
    return run


planted_links = table([
    ("copy_link_to_victims_file", planted_link(COPY, False)),
    ("copy_link_dangling", planted_link(COPY, True)),
    ("lock_link_to_victims_file", planted_link(LOCK, False)),
    ("lock_link_dangling", planted_link(LOCK, True)),
    ("copy_fifo", planted_special(COPY, "fifo")),
    ("lock_fifo", planted_special(LOCK, "fifo")),
    ("copy_directory", planted_special(COPY, "directory")),
    ("lock_directory", planted_special(LOCK, "directory")),
])


# -- a planted link in place of begriffe.txt --------------------------------------


def planted_glossary(planter, dangling):
    def run(binary):
        if planter == "root":
            needs_root("a link owned by the directory's owner, root")
        with HostileSession(binary) as s:
            co = s.co_user() if planter == "co" else None
            # Like /tmp: root's where that can be made, else the user's own.
            if IS_ROOT:
                os.chown(s.work, 0, 0)
            os.chmod(s.work, 0o1777)
            docs = documents(s)
            target = os.path.join(docs, "neu.txt" if dangling else "wichtig.txt")
            if not dangling:
                put(target, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
            if planter == "co":
                s.run_as(co, ["ln", "-s", target, s.data_path])
            elif planter == "victim":
                s.run_as(s.victim, ["ln", "-s", target, s.data_path])
            else:
                os.symlink(target, s.data_path)
            before = snapshot(docs)

            s.start()
            if planter == "co":
                check_equal(s.box(s.app, "Return"), ("Termika", ["sonstiger Fehler, Nr. 70", NOT_FOLLOWED], ["OK"]),
                            "the load error")
                check_equal(s.wait_exit(), 70, "exit status")
                check_untouched(before, [docs], "the victim's documents")
                check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
                check_equal(os.readlink(s.data_path), target, "the planted link")
                check_equal(entries(s.victim.state_home), None, "the state directory")
                return
            s.ready_without_box()
            check_equal(s.add_entry(*IGEL), [taken_over("Igel")], "boxes after Erfassen")
            check_equal(s.end_with_save()[0], "Sätze speichern", "title of the save question")
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(target), file_bytes(THREE + [IGEL]), "the file the link names")
            check_equal(os.readlink(s.data_path), target, "the link")
            check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
            check_equal(entries(docs), ["notizen.txt", "wichtig.txt"], "the victim's documents")
            check_equal(read(os.path.join(docs, "notizen.txt")), NOTES, "the victim's notes")
    return run


planted_glossary_links = table([
    ("co_users_link_refused", planted_glossary("co", False)),
    ("co_users_dangling_link_refused", planted_glossary("co", True)),
    ("victims_own_link_followed", planted_glossary("victim", False)),
    ("directory_owners_link_followed", planted_glossary("root", False)),
])


# -- a planted regular copy ------------------------------------------------------------


def planted_copy(answer, restored):
    def run(binary):
        with HostileSession(binary) as s:
            co = s.co_user()
            sticky_share(s)
            docs = documents(s)
            planted = os.path.join(s.work, COPY)
            put(planted, file_bytes(THREE + TRAP), co.uid, co.gid, 0o644)
            before = snapshot(docs, planted)

            s.start()
            s.ready_without_box()
            check_equal(s.add_entry(*IGEL), [taken_over("Igel")], "boxes after Erfassen")
            check_untouched(before, [docs, planted], "the planted copy and the documents")
            copy = run_copy(s.work)
            check_equal(read(copy), file_bytes(THREE + [IGEL]), "the victim's copy")
            check_equal(mode(copy), oct(0o600), "mode of the victim's copy")
            os.kill(s.app.pid, signal.SIGKILL)
            s.wait_exit()

            s.start()
            question = s.read_box()
            check(is_restore_question(question), "not the restore question: %r" % (question,))
            s.answer(s.app, answer)
            if restored:
                s.end_with_save()
            else:
                s.wait_ready()
                s.key("alt+e")
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(s.data_path), file_bytes(THREE + [IGEL] if restored else THREE), "begriffe.txt")
            check_untouched(before, [docs, planted], "the planted copy and the documents at the end")
            check_equal(entries(s.work), sorted(["begriffe.txt", COPY]), "files in the directory")
            check_equal(entries(s.victim.state) or [], [], "files in the state directory")
    return run


planted_copies = table([
    ("restored_from_own_copy", planted_copy("Return", True)),
    ("own_copy_declined", planted_copy("Escape", False)),
])


# -- a glossary only its owner may read --------------------------------------------------


def private_companions(binary):
    # A shared folder (0777, not sticky) and a permissive umask: the copy
    # and the lock are as closed as the 0600 glossary. The copy goes to the
    # state directory, where nobody else can remove it.
    with HostileSession(binary) as s:
        co = s.co_user()
        os.chown(s.work, 0, 0)
        os.chmod(s.work, 0o777)
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o600)
        s.start(umask=0)
        s.ready_without_box()
        s.add_entry(*IGEL)
        for path in (run_copy(s.victim.state), os.path.join(s.work, LOCK)):
            check_equal((mode(path), os.stat(path).st_uid), (oct(0o600), VICTIM_UID), "mode and owner of " + path)
            result = s.run_as(co, ["sh", "-c", "cat %s >/dev/null 2>&1 && echo read || echo refused" % path])
            check_equal(result.strip(), "refused", "the co-user reading " + path)
        check_equal(entries(s.work), sorted(["begriffe.txt", LOCK]), "files in the directory")
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
        check_equal(mode(s.data_path), oct(0o600), "mode of begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory at the end")


# -- locks that no living run holds ------------------------------------------------------


def stale_lock(content, planter):
    def run(binary):
        with HostileSession(binary) as s:
            lock = os.path.join(s.work, LOCK)
            put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
            if planter == "co":
                needs_root("a second ordinary user (setpriv)")
                os.chown(s.work, 0, 0)
                os.chmod(s.work, 0o1777)
                put(lock, content, CO_UID, CO_GID, perms=0o644)
            else:
                put(lock, content, VICTIM_UID, VICTIM_GID, 0o600)
            before = snapshot(lock)
            s.start()
            s.ready_without_box()
            s.add_entry(*IGEL)
            s.end_with_save()
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
            if planter == "co":
                check_untouched(before, [lock], "the co-user's lock file")
                check_equal(entries(s.work), sorted(["begriffe.txt", LOCK]), "files in the directory")
                check_equal(entries(s.victim.state), [], "files in the state directory")
            else:
                check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
    return run


def living_pid_lock():
    # The holder line, in the program's own form, names a process that
    # lives: a pid reused by another program does not make the lock held.
    return ("%d %d 1798100000 %s\n" % (os.getpid(), VICTIM_UID, socket.gethostname())).encode()


def lock_of_another_window(binary):
    # A dead run's pid now belongs to another Termika window, on another
    # glossary of the same user: the lock file naming it blocks nobody.
    with HostileSession(binary) as s:
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        other_dir = make_dir(os.path.join(s.victim.home, "andere"), VICTIM_UID, VICTIM_GID, 0o755)
        put(os.path.join(other_dir, "begriffe.txt"), file_bytes(THREE[:1]), VICTIM_UID, VICTIM_GID, 0o644)
        other = s.launch(cwd=other_dir)
        s.wait_main_window(other)
        lock = os.path.join(s.work, LOCK)
        put(lock, ("%d %d 1798100000 %s\n" % (other.pid, VICTIM_UID, socket.gethostname())).encode(),
            VICTIM_UID, VICTIM_GID, 0o600)
        s.start()
        s.ready_without_box()
        s.add_entry(*IGEL)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
        check(other.poll() is None, "the other window ended")


stale_locks = table([
    ("own_empty_lock", stale_lock(b"", "victim")),
    ("own_cut_lock", stale_lock(b"rechner", "victim")),
    ("own_garbage_lock", stale_lock(b"\xff\xfe\x00\x01 garbage \x7f" * 40, "victim")),
    ("own_lock_of_another_machine", stale_lock(b"anderer-rechner termika 4242 2026-12-24T08:00:00\n", "victim")),
    ("own_lock_naming_a_living_pid", stale_lock(living_pid_lock(), "victim")),
    ("own_lock_naming_another_termika_window", lock_of_another_window),
    ("co_users_planted_lock", stale_lock(b"anderer-rechner mallory 1 2026-12-24T08:00:00\n", "co")),
])


# -- the clean-up at the start ---------------------------------------------------------


def cleanup_at_start(binary):
    with HostileSession(binary) as s:
        put(s.data_path, file_bytes(THREE), VICTIM_UID, VICTIM_GID, 0o644)
        docs = documents(s)
        make_dir(s.victim.state_home, VICTIM_UID, VICTIM_GID, 0o700)
        make_dir(s.victim.state, VICTIM_UID, VICTIM_GID, 0o700)
        removed = [os.path.join(s.work, ".begriffe.txt.termika-Ab12Cd"),
                   os.path.join(s.work, ".begriffe.txt.ungespeichert.termika-Xy34Zw"),
                   os.path.join(s.victim.state, "." + os.path.basename(state_file(s, "neu")) + ".termika-Qr56St"),
                   os.path.join(s.victim.state, "." + os.path.basename(state_file(s, "alt")) + ".termika-Mn90Op"),
                   os.path.join(s.victim.state,
                                "." + os.path.basename(state_file(s, "ungespeichert")) + ".termika-Uv78Wx"),
                   # An ended run's copy that it was writing, beside and in
                   # the state directory.
                   os.path.join(s.work, ".begriffe.txt.ungespeichert.rechner.4711.1767000000.termika-Ef12Gh"),
                   os.path.join(s.victim.state, "." + os.path.basename(state_file(s, "ungespeichert"))
                                + ".pc.buero.4712.1767000001.termika-Ij34Kl")]
        for path in removed:
            put(path, b"halb", VICTIM_UID, VICTIM_GID, 0o600)
        kept = [os.path.join(s.work, name) for name in (".begriffe.txt.backup", ".begriffe.txt.sicher",
                                                       ".begriffe.txt.kopie2", ".begriffe.txt.Ab12Cd")]
        for path in kept:
            put(path, b"meine eigene Sicherung\r\n", VICTIM_UID, VICTIM_GID, 0o644)
        link = os.path.join(s.work, ".begriffe.txt.termika-Li11nk")
        os.symlink(os.path.join(docs, "notizen.txt"), link)
        own(link, VICTIM_UID, VICTIM_GID, follow=False)
        folder = make_dir(os.path.join(s.work, ".begriffe.txt.termika-Di12rr"), VICTIM_UID, VICTIM_GID, 0o755)
        kept += [link, folder]
        if IS_ROOT:
            foreign = os.path.join(s.work, ".begriffe.txt.termika-Co11ab")
            put(foreign, b"des Mitbenutzers", CO_UID, CO_GID, perms=0o644)
            kept.append(foreign)
        before = snapshot(docs, *kept)

        s.start()
        s.ready_without_box()
        check_equal([p for p in removed if os.path.lexists(p)], [], "own leftovers still there")
        check_untouched(before, [docs] + kept, "files the program did not make")

        # A second start while the first holds the glossary cleans nothing.
        late = os.path.join(s.work, ".begriffe.txt.termika-Late01")
        put(late, b"halb", VICTIM_UID, VICTIM_GID, 0o600)
        second = s.launch(log="zweiter.log")
        check_equal(s.wait_exit(proc=second), 0, "exit status of the second start")
        check(os.path.exists(late), "the second start removed a temporary while another run held the glossary")
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status")
        check_untouched(before, [docs] + kept, "files the program did not make, at the end")
        check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt")


# -- a group share -----------------------------------------------------------------------


def group_share(first, anyway=False):
    """The victim owns the directory (0755) and the glossary (0664, group
    share); the co-user is in the group: it may write the file only."""
    def run(binary):
        with HostileSession(binary) as s:
            co = s.co_user(groups=(SHARE_GID,))
            os.chown(s.work, VICTIM_UID, SHARE_GID)
            os.chmod(s.work, 0o755)
            put(s.data_path, file_bytes(THREE), VICTIM_UID, SHARE_GID, 0o664)
            holder, other = (s.victim, co) if first == "owner" else (co, s.victim)
            s.start(user=holder)
            s.ready_without_box()
            late = s.launch(user=other, args=["--trotzdem"] if anyway else [])
            if anyway:
                s.wait_main_window(late)
                check(s.no_box(late), "a box at the start with --trotzdem")
                late_window = late.main_window
                s._run(["xdotool", "windowactivate", "--sync", late_window], check_rc=False)
                s.wait_focus(late_window, "the second window")
                s.key("alt+e")
                check_equal(s.wait_exit(proc=late), 0, "exit status of the start with --trotzdem")
                s._run(["xdotool", "windowactivate", "--sync", s.main_window], check_rc=False)
            else:
                # The holder's lock file is closed to the other user: the box
                # names no holder, but says how to open anyway.
                check_equal(s.box(late, "Return"), ("Termika", [ALREADY_OPEN, ANOTHER_USER, TROTZDEM_LINE], ["OK"]),
                            "the box of the second start")
                check_equal(s.wait_exit(proc=late), 1, "exit status of the second start")
            check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt before the save")
            s.add_entry(*IGEL)
            s.end_with_save()
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
            check_equal(mode(s.data_path), oct(0o664), "mode of begriffe.txt")
            print("  begriffe.txt after the save: owner %d, group %d" % (os.stat(s.data_path).st_uid,
                                                                         os.stat(s.data_path).st_gid))
            check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
            for user in (s.victim, co):
                check_equal(entries(user.state) or [], [], "files in the state directory of " + user.name)
    return run


def group_member_after_owners_save(binary):
    """The share stays a share: after the owner saved, the group member
    may still write the glossary."""
    with HostileSession(binary) as s:
        co = s.co_user(groups=(SHARE_GID,))
        os.chown(s.work, VICTIM_UID, SHARE_GID)
        os.chmod(s.work, 0o755)
        put(s.data_path, file_bytes(THREE), VICTIM_UID, SHARE_GID, 0o664)
        s.start()
        s.ready_without_box()
        s.add_entry(*IGEL)
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status of the owner's run")
        st = os.stat(s.data_path)
        check_equal((oct(stat.S_IMODE(st.st_mode)), st.st_gid), (oct(0o664), SHARE_GID),
                    "mode and group of begriffe.txt after the owner's save")
        s.start(user=co)
        s.ready_without_box()
        s.add_entry("Hase", "langohrig")
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status of the group member's run")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL, ("Hase", "langohrig")]), "begriffe.txt")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")


group_shares = table([
    ("owner_first", group_share("owner")),
    ("group_member_first", group_share("co")),
    ("group_member_opens_anyway", group_share("owner", anyway=True)),
    ("group_member_writes_after_owners_save", group_member_after_owners_save),
])


RUNS = {
    "planted_links": planted_links,
    "planted_glossary_links": planted_glossary_links,
    "planted_copies": planted_copies,
    "private_companions": private_companions,
    "stale_locks": stale_locks,
    "cleanup_at_start": cleanup_at_start,
    "group_shares": group_shares,
}

if __name__ == "__main__":
    sys.exit(run_main(RUNS))
