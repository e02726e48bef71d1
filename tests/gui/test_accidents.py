#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Everyday accidents with the built program in a real X session.

A second start on the same glossary, a run killed or terminated after
committed changes, and saves as an ordinary user where the file is write
protected, the directory refuses new files, or the file has a second name.
Each run checks begriffe.txt byte for byte, the titles of the message boxes
that were shown, the exit status, and what stays behind in the directory.

Usage: test_accidents.py PROGRAM RUN
"""

import os
import re
import signal
import stat
import subprocess
import sys

from termika_gui import IGEL, THREE, Session, check, check_equal, file_bytes, main, run_copy, wait_for

LOCK = ".begriffe.txt.lock"


def add_entry(s, term, explanation):
    """Types an entry and takes it over; returns the confirmation's title."""
    s.wait_ready()
    s.type(term)
    s.key("Tab")
    s.type(explanation)
    s.key("alt+e")
    title = s.answer_message_box("Return")
    s.wait_ready()
    return title


def end_with_save(s):
    s.key("alt+e")
    return s.answer_message_box("Return")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def names(s):
    return sorted(os.listdir(s.work))


def second_start(binary):
    # B reaches the same file through another path: a link to the
    # directory. It brings A to the front and ends; A goes on alone.
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        s._run(["xdotool", "windowminimize", "--sync", s.main_window])
        wait_for("the minimized window", lambda: s._main_window() is None)
        other_path = os.path.join(s.dir, "anderer-weg")
        os.symlink(s.work, other_path)
        b = s.spawn_program(cwd=other_path, log="zweiter.log")
        check_equal(s.wait_exit(proc=b), 0, "exit status of the second start")
        wait_for("the first window shown again", lambda: s._main_window() == s.main_window)
        titles = [add_entry(s, "Alpha", "erster Buchstabe"), end_with_save(s)]
        check_equal(s.wait_exit(), 0, "exit status of the first start")
        check_equal(titles, ["Termika", "Sätze speichern"], "titles of the message boxes")
        check_equal(s.data(), file_bytes(THREE + [("Alpha", "erster Buchstabe")]), "contents of begriffe.txt")
        check_equal(names(s), ["begriffe.txt"], "files in the directory")


def second_start_hands_over_token(binary):
    # B asks A over the desktop's own interface for applications, on the
    # object path of the application id, under that id with an element for
    # the file, and hands over what its launcher gave it. A standard client
    # (gdbus) reaches A the same way; an action A does not have is refused.
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        monitor = s._spawn(["dbus-monitor", "--session", "type='method_call',interface='org.freedesktop.Application'"],
                           log="monitor.log")
        wait_for("dbus-monitor", lambda: "NameAcquired" in s._log("monitor.log"))
        b = s.spawn_program(extra_env={"XDG_ACTIVATION_TOKEN": "token-vom-starter",
                                       "DESKTOP_STARTUP_ID": "starter-4711_TIME1234"}, log="zweiter.log")
        check_equal(s.wait_exit(proc=b), 0, "exit status of the second start")

        def call():
            text = s._log("monitor.log")
            return text if "member=Activate" in text and "desktop-startup-id" in text else None
        text = wait_for("the call Activate", call)
        Session._stop(monitor)
        head = [line for line in text.splitlines() if "member=Activate" in line][0]
        check("path=/io/github/termika/Termika;" in head, "object path: %r" % head)
        destination = head.split("destination=", 1)[1].split()[0]
        check(re.fullmatch(r"io\.github\.termika\.Termika\.f[0-9a-f]{16}", destination), "bus name: %r" % destination)
        for key, value in (("activation-token", "token-vom-starter"), ("desktop-startup-id", "starter-4711_TIME1234")):
            check('string "%s"\n' % key in text and 'string "%s"' % value in text.split(key, 1)[1],
                  "%s is missing in %r" % (key, text))

        gdbus = ["gdbus", "call", "--session", "--dest", destination, "--object-path", "/io/github/termika/Termika",
                 "--method"]
        s._run(gdbus + ["org.freedesktop.Application.Activate", "{}"])
        refused = subprocess.run(gdbus + ["org.freedesktop.Application.ActivateAction", "speichern", "[]", "{}"],
                                 env=s.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        check(refused.returncode != 0 and b"NotSupported" in refused.stderr, "ActivateAction: %r" % (refused,))
        s.wait_ready()
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status of the first start")
        check_equal(s.data(), file_bytes(THREE), "contents of begriffe.txt")


def second_start_without_bus(binary):
    # Where B cannot reach A, it says so and ends without opening the file.
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        s.wait_ready()
        b = s.spawn_program(extra_env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"}, log="zweiter.log")
        box = wait_for("the message of the second start", lambda: s._windows(b))
        check_equal([title for _, title in box], ["Termika"], "windows of the second start")
        s.wait_focus(box[0][0], "the message of the second start")
        s.key("Return")
        check_equal(s.wait_exit(proc=b), 1, "exit status of the second start")
        s.wait_ready()
        s.key("alt+e")
        check_equal(s.wait_exit(), 0, "exit status of the first start")
        check_equal(s.data(), file_bytes(THREE), "contents of begriffe.txt")


def interrupted_run(binary, end, answer, restored):
    with Session(binary, "x11-wm", data=file_bytes(THREE)) as s:
        s.start()
        titles = [add_entry(s, *IGEL)]
        end(s)
        s.wait_exit()
        check_equal(s.data(), file_bytes(THREE), "begriffe.txt after the end by the signal")
        check_equal(read(run_copy(s.work)), file_bytes(THREE + [IGEL]), "the copy of the changes")
        # A temporary file of a save that the signal cut short.
        stray = os.path.join(s.work, ".begriffe.txt.termika-Ab12Cd")
        with open(stray, "wb") as f:
            f.write(b"halb")

        s.start()
        # Ja is the question's default button, Nein its escape button.
        titles.append(s.answer_message_box(answer))
        s.wait_ready()
        check(not os.path.exists(stray), "the orphaned temporary file is still there")
        s.key("alt+e")
        if restored:
            titles.append(s.answer_message_box("Return"))
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        expected = ["Termika", "Termika"] + (["Sätze speichern"] if restored else [])
        check_equal(titles, expected, "titles of the message boxes")
        check_equal(s.data(), file_bytes(THREE + [IGEL] if restored else THREE), "contents of begriffe.txt")
        check_equal(names(s), ["begriffe.txt"], "files in the directory")


def by_signal(sig):
    return lambda s: os.kill(s.app.pid, sig)


def display_gone(s):
    # The X server goes away under the program; the next start gets a new one.
    xvfb = s.xvfb
    s._stop(xvfb)
    s.wait_exit()
    s.processes.remove(xvfb)
    for proc in reversed(s.processes):
        s._stop(proc)
    s.processes = []
    s._start_session_bus()
    s._start_xvfb()
    s._start_openbox()


def killed_run_restored(binary):
    interrupted_run(binary, by_signal(signal.SIGKILL), "Return", True)


def terminated_run_restored(binary):
    interrupted_run(binary, by_signal(signal.SIGTERM), "Return", True)


def hung_up_run_restored(binary):
    interrupted_run(binary, by_signal(signal.SIGHUP), "Return", True)


def display_gone_restored(binary):
    interrupted_run(binary, display_gone, "Return", True)


def killed_run_declined(binary):
    interrupted_run(binary, by_signal(signal.SIGKILL), "Escape", False)


def load_error_exit_status(binary):
    # A term without its explanation, then a link to itself in the file's
    # place: each run ends after its message, with the error's number.
    with Session(binary, "x11-wm", data=file_bytes(THREE)[:-54]) as s:
        for number in (62, 75):
            s.start()
            check_equal(s.answer_message_box("Return"), "Termika", "title of the message")
            check_equal(s.wait_exit(), number, "Termika's exit status")
            os.remove(s.data_path)
            os.symlink("begriffe.txt", s.data_path)


def read_only_file(binary):
    # A write-protected file is not replaced: the save fails, the window
    # stays with its changes, and the file keeps its contents and mode.
    with Session(binary, "x11-wm", data=file_bytes(THREE), ordinary_user=True) as s:
        os.chmod(s.data_path, 0o444)
        s.start()
        titles = [add_entry(s, *IGEL), end_with_save(s)]
        titles.append(s.answer_message_box("Return"))
        s.wait_ready()
        check(s.app.poll() is None, "Termika ended after the failed save")
        check_equal(titles, ["Termika", "Sätze speichern", "Termika"], "titles of the message boxes")
        check_equal(s.data(), file_bytes(THREE), "contents of begriffe.txt")
        check_equal(stat.S_IMODE(os.stat(s.data_path).st_mode), 0o444, "mode of begriffe.txt")
        # Abbrechen to the question ends the run; the changes stay lost.
        s.key("alt+e")
        s.answer_message_box("Escape")
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        check_equal(names(s), ["begriffe.txt"], "files in the directory")


def read_only_directory(binary):
    # The directory takes no new file, the file is writable: it is
    # rewritten in place; the copy of the changes lives in the state
    # directory meanwhile and is gone at the end.
    with Session(binary, "x11-wm", data=file_bytes(THREE), ordinary_user=True) as s:
        os.chown(s.data_path, 65534, 65534)
        inode = os.stat(s.data_path).st_ino
        os.chmod(s.work, 0o555)
        s.start()
        titles = [add_entry(s, *IGEL)]
        state = os.path.join(s.state_home, "termika")
        copy = run_copy(state)
        check_equal([name.endswith(".lock") for name in sorted(os.listdir(state)) if name != os.path.basename(copy)],
                    [True], "the lock beside the copy of the changes in the state directory")
        check_equal(read(copy), file_bytes(THREE + [IGEL]), "the copy of the changes")
        titles.append(end_with_save(s))
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        check_equal(titles, ["Termika", "Sätze speichern"], "titles of the message boxes")
        check_equal(s.data(), file_bytes(THREE + [IGEL]), "contents of begriffe.txt")
        check_equal(os.stat(s.data_path).st_ino, inode, "inode of begriffe.txt")
        check_equal(names(s), ["begriffe.txt"], "files in the directory")
        check_equal(os.listdir(os.path.join(s.state_home, "termika")), [], "files in the state directory")


def hard_link(binary):
    # A second name of the file sees the saved contents.
    with Session(binary, "x11-wm", data=file_bytes(THREE), ordinary_user=True) as s:
        os.chown(s.data_path, 65534, 65534)
        second = os.path.join(s.dir, "zweiter-name.txt")
        os.link(s.data_path, second)
        s.start()
        titles = [add_entry(s, *IGEL), end_with_save(s)]
        check_equal(s.wait_exit(), 0, "Termika's exit status")
        check_equal(titles, ["Termika", "Sätze speichern"], "titles of the message boxes")
        check_equal(s.data(), file_bytes(THREE + [IGEL]), "contents of begriffe.txt")
        check_equal(read(second), file_bytes(THREE + [IGEL]), "contents of the second name")
        check_equal(names(s), ["begriffe.txt"], "files in the directory")


RUNS = {f.__name__: f for f in (second_start, second_start_hands_over_token, second_start_without_bus, killed_run_restored, terminated_run_restored,
                                 hung_up_run_restored, display_gone_restored, killed_run_declined, load_error_exit_status, read_only_file, read_only_directory,
                                 hard_link)}

if __name__ == "__main__":
    sys.exit(main(RUNS))
