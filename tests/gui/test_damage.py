#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Damaged disks and copies, and another program at work on begriffe.txt:
a copy of the changes that cannot be written, a copy older than the file,
damaged copies, a rewrite in place killed midway, a newer copy in the state
directory beside an older one next to the file, a file changed while the
window is open, and root before a write-protected file.

Usage: test_damage.py PROGRAM RUN
"""

import datetime
import os
import shutil
import signal
import sys

import expected_texts
from hostile import (CHANGED_QUESTION, COPY, RESTORE_QUESTION, VICTIM_GID, VICTIM_UID, GuiTestFailure, HostileSession,
                     check, check_equal, entries, file_key, fill, is_restore_question, make_dir, mode, needs_root, put,
                     read, run_main, save_failure, table, taken_over, wait_for)
from termika_gui import IGEL, THREE, file_bytes, run_copies, run_copy

HASE = ("Hase", "langohrig")
FUCHS = ("Fuchs", "schlau")
DACHS = ("Dachs", "gräbt Baue")
HUND = ("Hund", "bellt")
SAVE_FAILURE_70 = save_failure(70)[1]
NOT_SECURED = ("Termika", expected_texts.lines("notSecured"), ["OK"])
NEWER_LINE = expected_texts.text("restoreQuestionNewer")


def state_file(s, suffix, user=None):
    user = user or s.victim
    return os.path.join(user.state, "begriffe.txt-%s.%s" % (file_key(os.path.realpath(s.data_path)), suffix))


def glossary(s, records, perms=0o644):
    put(s.data_path, file_bytes(records), VICTIM_UID, VICTIM_GID, perms)


def kill(s):
    os.kill(s.app.pid, signal.SIGKILL)
    s.wait_exit()


def closed_dir(path):
    """The directory takes no new file (mode 0555)."""
    os.chmod(path, 0o555)


# -- a copy of the changes that cannot be written ----------------------------------------


def copy_unwritable(how):
    """The directory takes no file, so the copy goes to the state directory,
    and that refuses it: told once, told again only after a copy was written
    in between."""
    def run(binary):
        with HostileSession(binary) as s:
            glossary(s, THREE)
            state = s.victim.state
            make_dir(s.victim.state_home, VICTIM_UID, VICTIM_GID, 0o700)
            if how == "read_only_dir":
                make_dir(state, VICTIM_UID, VICTIM_GID, 0o700)

                def refuse():
                    os.chmod(state, 0o500)

                def allow():
                    os.chmod(state, 0o700)
            elif how == "full_disk":
                s.mount_tmpfs(state, "size=64k")
                os.chown(state, VICTIM_UID, VICTIM_GID)
                os.chmod(state, 0o700)

                def refuse():
                    fill(state)

                def allow():
                    os.remove(os.path.join(state, "fuellung"))
            else:
                s.mount_tmpfs(state, "size=64k")
                os.chown(state, VICTIM_UID, VICTIM_GID)
                os.chmod(state, 0o700)

                def refuse():
                    s.remount(state, True)

                def allow():
                    s.remount(state, False)
            closed_dir(s.work)
            refuse()
            s.start()
            s.ready_without_box()
            check_equal(sorted(s.add_entry(*IGEL)), sorted([taken_over("Igel"), NOT_SECURED]),
                        "boxes after the first Erfassen")
            check_equal(s.add_entry(*HASE), [taken_over("Hase")], "boxes after the second Erfassen")
            allow()
            check_equal(s.add_entry(*FUCHS), [taken_over("Fuchs")], "boxes once the copy can be written")
            copy = run_copy(s.victim.state)
            check_equal(read(copy), file_bytes(THREE + [IGEL, HASE, FUCHS]), "the copy of the changes")
            check_equal(mode(copy), oct(0o600), "mode of the copy")
            refuse()
            check_equal(sorted(s.add_entry(*DACHS)), sorted([taken_over("Dachs"), NOT_SECURED]),
                        "boxes when the copy fails again")
            allow()
            s.end_with_save()
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(s.data_path), file_bytes(THREE + [IGEL, HASE, FUCHS, DACHS]), "begriffe.txt")
            check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
            check_equal([n for n in entries(state) if n != "lost+found"], [], "files in the state directory")
    return run


copies_unwritable = table([
    ("state_directory_read_only", copy_unwritable("read_only_dir")),
    ("state_disk_full", copy_unwritable("full_disk")),
    ("state_disk_mounted_read_only", copy_unwritable("read_only_mount")),
])


# -- a copy older than the file -----------------------------------------------------------------


def crashed_with_copy(s):
    """A run that committed IGEL and was killed; returns the copy's path."""
    s.start()
    s.ready_without_box()
    s.add_entry(*IGEL)
    kill(s)
    copy = run_copy(s.work)
    check_equal(read(copy), file_bytes(THREE + [IGEL]), "the copy the killed run left")
    return copy


def copy_date_line(copy):
    when = datetime.datetime.fromtimestamp(os.stat(copy).st_mtime, datetime.timezone.utc)
    return when.strftime("Sie stammen vom %d.%m.%Y, %H:%M Uhr.")


def older_copy(file_changed, answer):
    def run(binary):
        with HostileSession(binary) as s:
            glossary(s, THREE)
            copy = crashed_with_copy(s)
            if file_changed:
                with open(s.data_path, "ab") as f:
                    f.write(file_bytes([HUND]))
                later = os.stat(copy).st_mtime + 120
                os.utime(s.data_path, (later, later))
            s.start()
            expected = [RESTORE_QUESTION[0], copy_date_line(copy)] + ([NEWER_LINE] if file_changed else []) \
                + [RESTORE_QUESTION[1]]
            check_equal(s.box(s.app, answer), ("Termika", expected, ["Ja", "Nein"]), "the restore question")
            if answer == "Return":
                s.end_with_save()
                expected = THREE + [IGEL]
            else:
                s.wait_ready()
                s.key("alt+e")
                expected = THREE + ([HUND] if file_changed else [])
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(s.data_path), file_bytes(expected), "begriffe.txt")
            check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
    return run


older_copies = table([
    ("copy_not_older_restored", older_copy(False, "Return")),
    ("file_newer_declined", older_copy(True, "Escape")),
    ("file_newer_restored", older_copy(True, "Return")),
])


# -- damaged copies -------------------------------------------------------------------------------


def damaged_copy(content, perms, earlier=0):
    """earlier: damaged copies that earlier runs put aside, which keep their
    names; the new one gets one of its own."""
    def run(binary):
        with HostileSession(binary) as s:
            glossary(s, THREE)
            copy = os.path.join(s.work, COPY)
            names = [COPY + ".beschaedigt"] + [COPY + ".beschaedigt.%d" % n for n in range(2, earlier + 2)]
            for n, name in enumerate(names[:earlier]):
                put(os.path.join(s.work, name), b"frueher %d" % n, VICTIM_UID, VICTIM_GID, 0o600)
            put(copy, content, VICTIM_UID, VICTIM_GID, perms)
            s.start()
            shown = s.boxes_until_quiet()
            print("  boxes: %r" % (shown,))
            kept = os.path.join(s.work, names[earlier])
            told = [b for b in shown if not is_restore_question(b)]
            check_equal(told, [("Termika", [
                "Die ungespeicherten Änderungen aus der früheren Sitzung sind beschädigt und können nicht "
                "wiederhergestellt werden.",
                "Sie bleiben in %s erhalten; Termika lädt begriffe.txt wie gewohnt." % kept], ["OK"])],
                "boxes that tell of the damaged copy")
            check(s.app.poll() is None, "Termika ended")
            os.chmod(kept, 0o600)
            check_equal(read(kept), content, "the damaged copy kept")
            check_equal(os.stat(kept).st_uid, VICTIM_UID, "owner of the kept copy")
            check(not os.path.exists(copy), "the damaged copy is still there under its name")
            s.add_entry(*IGEL)
            s.end_with_save()
            check_equal(s.wait_exit(), 0, "exit status")
            check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
            check_equal(entries(s.work), sorted(["begriffe.txt"] + names), "files in the directory")
            for n, name in enumerate(names[:earlier]):
                check_equal(read(os.path.join(s.work, name)), b"frueher %d" % n, "the earlier " + name)
            check_equal(read(kept), content, "the damaged copy at the end")
    return run


FIFTY_ONE = [("Begriff %d" % i, "Erklärung %d" % i) for i in range(51)]

damaged_copies = table([
    # The last record's explanation is missing: an odd number of fields.
    ("cut_mid_record", damaged_copy(file_bytes(THREE + [IGEL])[:-54], 0o600)),
    ("fifty_one_records", damaged_copy(file_bytes(FIFTY_ONE), 0o600)),
    ("unreadable", damaged_copy(file_bytes(THREE + [IGEL]), 0o000)),
    ("second_beside_the_first", damaged_copy(file_bytes(THREE + [IGEL])[:-54], 0o600, earlier=1)),
    ("third_beside_two", damaged_copy(file_bytes(FIFTY_ONE), 0o600, earlier=2)),
])


# -- a rewrite in place killed midway ----------------------------------------------------------------


WRITES = "write,pwrite64,writev,pwritev,pwritev2"
SYNCS = "fsync,fdatasync,sync_file_range"


def traced_start(s, calls):
    """Starts the victim's run under strace, which kills it at its first
    call of one of calls on begriffe.txt; returns the tracer and the
    program's process id."""
    prefix = s.victim.prefix()
    env = dict(s.victim.env)
    env["QT_QPA_PLATFORM"] = "xcb"
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    s._run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", s.victim.a11y_address])
    # A permissive umask: what the program makes is private all the same.
    umask = os.umask(0)
    try:
        tracer = s._spawn(prefix + ["strace", "-f", "-qq", "-o", "/dev/null", "-P", s.data_path,
                                    "-e", "trace=" + calls, "-e", "inject=%s:signal=KILL:when=1" % calls]
                          + [s.binary], env=env, log="termika-traced.log", cwd=s.work)
    finally:
        os.umask(umask)
    s.runs.append(tracer)

    # strace first forks short-lived children of its own, which it kills,
    # to try out the kernel's tracing: the program is the child that runs
    # the binary.
    seen = {}

    def child():
        try:
            with open("/proc/%d/task/%d/children" % (tracer.pid, tracer.pid)) as f:
                pids = f.read().split()
        except OSError:
            return None
        for pid in pids:
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    program = f.read().split(b"\0")[0]
            except OSError:
                continue
            seen[pid] = program
            if program == os.fsencode(s.binary):
                return int(pid)
        return None
    try:
        pid = wait_for("the traced program", child)
    except GuiTestFailure:
        raise GuiTestFailure("strace started no %s (status %r); its children ran %r: %s"
                             % (s.binary, tracer.poll(), seen, s._log("termika-traced.log")))
    return tracer, pid


class Traced:
    """The traced program as the session's main run. Its status is strace's,
    which ends with the signal that ended the program."""

    def __init__(self, tracer, pid, user):
        self.tracer, self.pid, self.user, self.log = tracer, pid, user, "termika-traced.log"
        self.returncode = None

    def poll(self):
        if os.path.exists("/proc/%d" % self.pid) and self.tracer.poll() is None:
            return None
        self.returncode = self.tracer.wait()
        return self.returncode


def unlocked(names):
    """The names but the lock file, which the running program holds."""
    return [n for n in names if not n.endswith(".lock")]


def rewrite_killed(how, calls=WRITES):
    def run(binary):
        with HostileSession(binary) as s:
            glossary(s, THREE)
            second_name = None
            if how == "second_name":
                elsewhere = make_dir(os.path.join(s.victim.home, "anderswo"), VICTIM_UID, VICTIM_GID, 0o755)
                second_name = os.path.join(elsewhere, "begriffe.txt")
                os.link(s.data_path, second_name)
            else:
                closed_dir(s.work)
            tracer, pid = traced_start(s, calls)
            s.app = Traced(tracer, pid, s.victim)
            s.main_window = s.wait_main_window(s.app)
            s.ready_without_box()
            s.add_entry(*IGEL)
            s.key("alt+e")
            s.answer(s.app, "Return")
            wait_for("the end of the traced run", lambda: tracer.poll() is not None)
            check(not os.path.exists("/proc/%d" % pid), "the traced run lives on")
            print("  the state directory after the kill: %r" % (entries(s.victim.state),))
            new, old = state_file(s, "neu"), state_file(s, "alt")
            check_equal(read(new), file_bytes(THREE + [IGEL]), "the new contents in the state directory")
            check_equal(read(old), file_bytes(THREE), "the old contents in the state directory")
            for path in (new, old):
                check_equal(mode(path), oct(0o600), "mode of " + path)
            # The program made the state directory and its missing parent.
            for made in (s.victim.state_home, s.victim.state):
                check_equal(mode(made), oct(0o700), "mode of " + made)
            left = read(s.data_path)
            print("  the cut rewrite left %d bytes" % len(left))
            changed = file_bytes(THREE + [HUND])
            if how == "changed_by_other_program":
                os.chmod(s.work, 0o755)
                with open(s.data_path, "wb") as f:
                    f.write(changed)
                closed_dir(s.work)

            s.start()
            shown = s.boxes_until_quiet(keys=("Escape",))
            print("  boxes: %r" % (shown,))
            if how == "changed_by_other_program":
                told = [b for b in shown if not is_restore_question(b)]
                check_equal(told, [("Termika", [
                    "Ein Speichern von begriffe.txt wurde abgebrochen. Die Datei enthält jetzt Daten, die nicht "
                    "von diesem Speichern stammen; Termika lässt sie, wie sie ist.",
                    "Ihr Inhalt von vor dem Speichern liegt in %s." % old], ["OK"])],
                    "boxes that tell where the old contents lie")
                check_equal(read(s.data_path), changed, "begriffe.txt changed by the other program")
                check_equal(read(old), file_bytes(THREE), "the old contents kept")
                check_equal(read(new), file_bytes(THREE + [IGEL]), "the new contents kept")
            elif left == file_bytes(THREE + [IGEL]):
                # The rewrite was whole before the kill: it stays.
                check_equal(read(s.data_path), left, "begriffe.txt as the whole rewrite left it")
                check_equal(unlocked(entries(s.victim.state)), [], "files in the state directory")
            else:
                check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt put back")
                check_equal(unlocked(entries(s.victim.state)), [], "files in the state directory")
            restore = [b for b in shown if is_restore_question(b)]
            check_equal(len(restore), 1, "the restore question for the committed entry")
            if how != "changed_by_other_program" and left != file_bytes(THREE + [IGEL]):
                # Putting the old contents back is no newer change of another
                # program's that restoring would replace.
                check(NEWER_LINE not in restore[0][1],
                      "after the old contents were put back the question speaks of newer contents: %r"
                      % (restore[0][1],))
            s.key("alt+e")
            check_equal(s.wait_exit(), 0, "exit status")
            if second_name:
                check_equal(read(second_name), read(s.data_path), "the second name")
            check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
            if how != "changed_by_other_program":
                check_equal(entries(s.victim.state), [], "files in the state directory at the end")
    return run


rewrites_killed = table([
    ("directory_takes_no_file", rewrite_killed("closed_dir")),
    ("directory_takes_no_file_killed_at_sync", rewrite_killed("closed_dir", SYNCS)),
    ("second_name", rewrite_killed("second_name")),
    ("changed_by_other_program", rewrite_killed("changed_by_other_program")),
])


# -- an older copy beside the file, the newer in the state directory ---------------------------------


def older_copy_beside(binary):
    with HostileSession(binary) as s:
        glossary(s, THREE)
        crashed_with_copy(s)
        closed_dir(s.work)
        s.start()
        check(is_restore_question(s.read_box()), "no restore question at the first start")
        s.answer(s.app, "Return")
        s.ready_without_box()
        s.add_entry(*HASE)
        check_equal(read(run_copy(s.victim.state)), file_bytes(THREE + [IGEL, HASE]),
                    "the newer copy in the state directory")
        kill(s)
        os.chmod(s.work, 0o755)
        s.start()
        check(is_restore_question(s.read_box()), "no restore question at the second start")
        s.answer(s.app, "Return")
        s.end_with_save()
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL, HASE]), "begriffe.txt")
        # The first run's copy, which the killed second run could not remove
        # from the closed folder, is an ended run's too: offered once more,
        # removed only by its Nein.
        check_equal([read(c) for c in run_copies(s.work)], [file_bytes(THREE + [IGEL])], "the first run's copy")
        s.start()
        check(is_restore_question(s.read_box()), "no restore question at the third start")
        s.answer(s.app, "Escape")
        s.ready_without_box()
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(read(s.data_path), file_bytes(THREE + [IGEL, HASE]), "begriffe.txt at the end")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
        # The killed second run's lock file stays where that run made it: no
        # later run locks there, and a lock nobody holds blocks no one.
        check_equal([n for n in entries(s.victim.state) if not n.endswith(".lock")], [],
                    "files in the state directory")


# -- another program changes the file while the window is open ---------------------------------------------


def changed_meanwhile(change, answer):
    def run(binary):
        with HostileSession(binary) as s:
            glossary(s, THREE)
            s.start()
            s.ready_without_box()
            s.add_entry(*IGEL)
            other = file_bytes(THREE + [HUND])
            if change == "appended":
                with open(s.data_path, "ab") as f:
                    f.write(file_bytes([HUND]))
            elif change == "replaced":
                other = file_bytes([HUND] + THREE[1:])
                replacement = os.path.join(s.work, "neu.tmp")
                put(replacement, other, VICTIM_UID, VICTIM_GID, 0o644)
                os.rename(replacement, s.data_path)
            else:
                os.remove(s.data_path)
                other = None
            s.wait_ready()
            s.key("alt+e")
            check_equal(s.box(s.app, "Return")[0], "Sätze speichern", "the save question")
            # A file that is gone has nothing to overwrite: no question, the
            # save makes it again.
            if other is not None:
                check_equal(s.box(s.app, answer), ("Sätze speichern", CHANGED_QUESTION, ["Ja", "Nein"]),
                            "the question")
            if answer == "Return":
                check_equal(s.wait_exit(), 0, "exit status")
                check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
            else:
                s.wait_ready()
                check(s.app.poll() is None, "Termika ended after Nein")
                check_equal(read(s.data_path) if other is not None else os.path.exists(s.data_path),
                            other if other is not None else False, "begriffe.txt after Nein")
                # The changes are still in the window: Ja now saves them.
                s.key("alt+e")
                s.answer(s.app, "Return")
                s.answer(s.app, "Return")
                check_equal(s.wait_exit(), 0, "exit status")
                check_equal(read(s.data_path), file_bytes(THREE + [IGEL]), "begriffe.txt")
            check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
    return run


changes_meanwhile = table([
    ("appended_overwritten", changed_meanwhile("appended", "Return")),
    ("appended_declined", changed_meanwhile("appended", "Escape")),
    ("replaced_declined", changed_meanwhile("replaced", "Escape")),
    ("removed_saved_without_question", changed_meanwhile("removed", "Return")),
])


# -- root and a write-protected file --------------------------------------------------------------------------


def root_read_only_file(binary):
    needs_root("the program itself runs as root")
    with HostileSession(binary) as s:
        root = s.add_user("root", 0, 0)
        put(s.data_path, file_bytes(THREE), 0, 0, 0o444)
        os.chown(s.work, 0, 0)
        s.start(user=root)
        s.ready_without_box()
        s.add_entry(*IGEL)
        s.wait_ready()
        s.key("alt+e")
        s.answer(s.app, "Return")
        check_equal(s.box(s.app, "Return"), ("Termika", SAVE_FAILURE_70, ["OK"]), "the failed save")
        s.wait_ready()
        check_equal(read(s.data_path), file_bytes(THREE), "begriffe.txt")
        check_equal(mode(s.data_path), oct(0o444), "mode of begriffe.txt")
        s.key("alt+e")
        s.answer(s.app, "Escape")
        check_equal(s.wait_exit(), 0, "exit status")
        check_equal(entries(s.work), ["begriffe.txt"], "files in the directory")
        shutil.rmtree(root.home, ignore_errors=True)


RUNS = {
    "copies_unwritable": copies_unwritable,
    "older_copies": older_copies,
    "damaged_copies": damaged_copies,
    "rewrites_killed": rewrites_killed,
    "older_copy_beside": older_copy_beside,
    "changes_meanwhile": changes_meanwhile,
    "root_read_only_file": root_read_only_file,
}

if __name__ == "__main__":
    sys.exit(run_main(RUNS))
