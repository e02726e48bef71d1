# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Sessions with more than one real user, for the runs where a co-user,
another program or a damaged disk works against the glossary.

Under root (as CI runs) the victim is nobody and the co-user a fixed uid
without a passwd entry; each runs through setpriv with a home, a runtime
directory, a session bus and an accessibility bus of its own, so that a
box's text is read as a screen reader of that user reads it. As an
ordinary user the victim is that user, and a run that needs a second user
or a mount skips and says why.
"""

import copy
import hashlib
import json
import pwd
import os
import shutil
import stat
import subprocess
import time

import expected_texts
# The scripts of the runs with more than one user take the harness's names
# from here as well.
from termika_gui import (IS_ROOT, STEP_TIMEOUT, GuiTestFailure, Session, Skip, as_user, check,  # noqa: F401
                         check_equal, main, needs_root, report_skip, wait_for)

GUI_DIR = os.path.dirname(os.path.abspath(__file__))
VICTIM_UID = 65534 if IS_ROOT else os.getuid()
VICTIM_GID = 65534 if IS_ROOT else os.getgid()
# The co-user: a system account that every Debian has (base-passwd) and
# that owns nothing here; the session bus refuses a uid without a passwd
# entry.
try:
    _co = pwd.getpwnam("games")
    CO_UID, CO_GID = _co.pw_uid, _co.pw_gid
except KeyError:
    CO_UID = CO_GID = None
SHARE_GID = 4712

COPY = ".begriffe.txt.ungespeichert"
LOCK = ".begriffe.txt.lock"
ALREADY_OPEN = expected_texts.text("alreadyOpen")
CHANGED_QUESTION = expected_texts.lines("overwriteQuestion")
RESTORE_QUESTION = [expected_texts.text("restoreQuestionFirst"), expected_texts.text("restoreQuestionLast")]
TROTZDEM_LINE = expected_texts.text("openAnyway")


def taken_over(term):
    """The box after a commit, as a screen reader reads it."""
    return ("Termika", expected_texts.lines("takenOver", term), ["OK"])


def save_failure(number):
    """The box of a failed save, as a screen reader reads it."""
    return ("Termika", [expected_texts.text("saveFailure", number),
                        expected_texts.text("saveFailureCause%d" % number)], ["OK"])


def is_restore_question(shown):
    """True for the restore question's box, whatever lines on the copy's
    age stand between its first and its last line."""
    title, lines, buttons = shown
    return (title, lines[:1], lines[-1:], buttons) == ("Termika", RESTORE_QUESTION[:1], RESTORE_QUESTION[1:],
                                                       ["Ja", "Nein"])


def file_key(real_path):
    """The 16 hex digits that name a glossary's files in the state directory."""
    return hashlib.sha256(os.fsencode(real_path)).hexdigest()[:16]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def mode(path):
    """The permission bits as an octal string, as people read them."""
    return oct(stat.S_IMODE(os.lstat(path).st_mode))


def put(path, data, uid=None, gid=None, perms=0o644):
    """A file made for the test, owned by uid (root only) with the given mode."""
    with open(path, "xb") as f:
        f.write(data)
    own(path, uid, gid)
    os.chmod(path, perms)


def own(path, uid=None, gid=None, follow=True):
    if IS_ROOT and uid is not None:
        if follow:
            os.chown(path, uid, gid if gid is not None else uid)
        else:
            os.lchown(path, uid, gid if gid is not None else uid)


def make_dir(path, uid=None, gid=None, perms=0o755):
    os.makedirs(path, exist_ok=True)
    own(path, uid, gid)
    os.chmod(path, perms)
    return path


def snapshot(*roots):
    """Every entry below the roots: kind, bytes or link target, mode, owner."""
    found = {}
    for root in roots:
        if not os.path.lexists(root):
            found[root] = None
            continue
        for where, dirs, files in os.walk(root):
            for name in dirs + files:
                path = os.path.join(where, name)
                st = os.lstat(path)
                if stat.S_ISLNK(st.st_mode):
                    content = ("link", os.readlink(path))
                elif stat.S_ISREG(st.st_mode):
                    try:
                        content = ("file", read(path))
                    except PermissionError:
                        content = ("file", "unreadable")
                else:
                    content = ("dir", None)
                found[path] = (content, stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid)
    return found


def check_untouched(before, roots, what):
    after = snapshot(*roots)
    if before != after:
        changed = sorted(set(before) ^ set(after)) + sorted(p for p in set(before) & set(after)
                                                             if before[p] != after[p])
        raise GuiTestFailure("%s changed: %s" % (what, changed))


def entries(path):
    """Names in a directory, or None when it does not exist."""
    try:
        return sorted(os.listdir(path))
    except FileNotFoundError:
        return None


class User:
    """A user of the session with a desktop of its own (buses, home)."""

    def __init__(self, session, name, uid, gid, groups=()):
        self.name, self.uid, self.gid, self.groups = name, uid, gid, tuple(groups)
        self.home = make_dir(os.path.join(session.dir, "home-" + name), uid, gid, 0o700)
        self.state_home = os.path.join(self.home, "state")
        self.runtime = make_dir(os.path.join(session.dir, "runtime-" + name), uid, gid, 0o700)
        self.env = dict(session.env)
        self.env.update({"HOME": self.home, "XDG_STATE_HOME": self.state_home, "XDG_RUNTIME_DIR": self.runtime,
                         "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                         "XDG_CACHE_HOME": os.path.join(self.home, "cache"), "TZ": "UTC"})
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    @property
    def state(self):
        """The program's state directory for this user."""
        return os.path.join(self.state_home, "termika")

    def prefix(self):
        return as_user(self.uid, self.gid, self.groups) if IS_ROOT else []


class HostileSession(Session):
    """An X session under openbox where each user has its own buses."""

    def __init__(self, binary):
        super().__init__(binary, "x11-wm")
        self.users = []
        self.mounts = []
        self.runs = []

    def __enter__(self):
        super().__enter__()
        try:
            os.chmod(self.dir, 0o755)
            binary = os.path.join(self.dir, "termika")
            shutil.copy2(self.binary, binary)
            os.chmod(binary, 0o755)
            self.binary = binary
            # The reader runs as the user whose box it reads; the sources
            # may lie below a home closed to that user.
            self.py = make_dir(os.path.join(self.dir, "py"), perms=0o755)
            for name in ("accessible.py", "termika_gui.py", "read_box.py"):
                shutil.copy(os.path.join(GUI_DIR, name), self.py)
                os.chmod(os.path.join(self.py, name), 0o644)
            self.victim = self.add_user("victim", VICTIM_UID, VICTIM_GID)
            os.chmod(self.work, 0o755)
            own(self.work, VICTIM_UID, VICTIM_GID)
        except BaseException:
            self.close()
            raise
        return self

    def _start_session_bus(self):
        # Each user gets its own (add_user).
        pass

    def close(self):
        for path in reversed(self.mounts):
            subprocess.run(["umount", "-l", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.mounts = []
        for proc in self.runs:
            self._stop(proc)
        self.runs = []
        # Directories a run closed must open again, or an ordinary user
        # could not remove what lies in them.
        if self.dir and os.path.isdir(self.dir):
            for where, dirs, _ in os.walk(self.dir):
                for name in dirs:
                    path = os.path.join(where, name)
                    if not os.path.islink(path):
                        try:
                            os.chmod(path, 0o700)
                        except OSError:
                            pass
        super().close()

    def add_user(self, name, uid, gid, groups=()):
        user = User(self, name, uid, gid, groups)
        self._start_desktop(user)
        self.users.append(user)
        return user

    def _start_desktop(self, user):
        name = user.name
        bus = subprocess.Popen(user.prefix() + ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=user.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, start_new_session=True, cwd=user.home)
        self.processes.append(bus)
        address = bus.stdout.readline().decode().strip()
        check(address, "dbus-daemon of %s gives no address" % name)
        user.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.processes.append(self._spawn(user.prefix() + ["/usr/libexec/at-spi-bus-launcher",
                                                           "--launch-immediately"],
                                          env=user.env, log="at-spi-%s.log" % name, cwd=user.home))
        wait_for("the accessibility bus of " + name, lambda: "unix:" in self.run_as(
            user, ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                   "org.a11y.Bus.GetAddress"], check_rc=False))
        # The reader must find this user's bus, not the one the last
        # launcher announced on the shared display.
        reply = self.run_as(user, ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                   "org.a11y.Bus.GetAddress"])
        user.a11y_address = reply.split('"')[1]

    def second_login(self, user):
        """The same user logged in once more, with buses of its own: a start
        there cannot reach a run of the first login."""
        login = copy.copy(user)
        login.env = dict(user.env)
        login.name = user.name + "-2"
        login.runtime = make_dir(os.path.join(self.dir, "runtime-" + login.name), user.uid, user.gid, 0o700)
        login.env["XDG_RUNTIME_DIR"] = login.runtime
        self._start_desktop(login)
        return login

    def co_user(self, groups=()):
        needs_root("a second ordinary user (setpriv)")
        if CO_UID is None:
            raise Skip("no user games in the passwd database for the co-user")
        return self.add_user("co", CO_UID, CO_GID, groups)

    def run_as(self, user, args, check_rc=True, cwd=None, env=None):
        result = subprocess.run(user.prefix() + list(args), env=env or user.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=STEP_TIMEOUT,
                                cwd=cwd or user.home)
        if check_rc and result.returncode != 0:
            raise GuiTestFailure("%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def launch(self, user=None, cwd=None, args=(), extra_env=None, log=None, umask=None, settle=True):
        """Starts the program as user (the victim by default) without waiting."""
        user = user or self.victim
        env = dict(user.env)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.update(extra_env or {})
        log = log or "termika-%s-%d.log" % (user.name, len(self.runs))
        # The toolkit finds the accessibility bus on the display's root
        # window, which all users share: it must name this user's bus while
        # the program starts.
        self._run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS",
                   user.a11y_address])
        old = os.umask(umask) if umask is not None else None
        try:
            proc = self._spawn(user.prefix() + [self.binary] + list(args), env=env, log=log, cwd=cwd or self.work)
        finally:
            if old is not None:
                os.umask(old)
        proc.user = user
        proc.log = log
        self.runs.append(proc)
        if settle:
            wait_for("a window of pid %d" % proc.pid, lambda: proc.poll() is not None or self._windows(proc))
        return proc

    def start(self, user=None, cwd=None, args=(), extra_env=None, umask=None):
        """Starts the victim's main run and waits for its window."""
        self.app = self.launch(user, cwd, args, extra_env, umask=umask)
        self.main_window = self.wait_main_window(self.app)
        return self.app

    def output(self, proc):
        return self._log(proc.log)

    # -- message boxes ----------------------------------------------------

    def shown_instead(self, proc):
        return self.read_box(proc)

    def read_box(self, proc=None):
        """(title, lines of text, buttons) of the box proc shows now."""
        proc = proc or self.app
        self.wait_message_box(proc)
        env = dict(proc.user.env)
        env["PYTHONPATH"] = self.py
        env["PYTHONDONTWRITEBYTECODE"] = "1"
        env["AT_SPI_BUS_ADDRESS"] = proc.user.a11y_address
        # The reader gives up first, so that its account of what it saw
        # comes through.
        env["TERMIKA_GUI_STEP_TIMEOUT"] = str(STEP_TIMEOUT / 2)
        out = self.run_as(proc.user, ["/usr/bin/python3", os.path.join(self.py, "read_box.py"), str(proc.pid)],
                          env=env)
        box = json.loads(out)
        lines = []
        for text in box["texts"]:
            lines.extend(text.replace("\r\n", "\n").split("\n"))
        return box["title"], lines, box["buttons"]

    def box(self, proc=None, *keys):
        """Reads the box, answers it with keys, returns what it said."""
        shown = self.read_box(proc)
        self.answer(proc, *keys)
        return shown

    def ready_without_box(self):
        """The main window has the focus and no box came; a box that came
        instead is named in the failure."""
        def probe():
            if not self.no_box():
                return "box"
            return "ready" if self.focused_window() == self.main_window else None
        if wait_for("the window or a box", probe) == "box":
            raise GuiTestFailure("a box came instead of the window: %r" % (self.read_box(),))
        self.wait_ready()

    # -- typing ---------------------------------------------------------------

    def add_entry(self, term, explanation):
        """Types an entry and takes it over; returns the boxes that followed."""
        self.wait_ready()
        self.type(term)
        self.key("Tab")
        self.type(explanation)
        self.key("alt+e")
        return self.boxes_until_quiet()

    def boxes_until_quiet(self, keys=("Return",), quiet=1.0):
        """Reads and answers every box that comes, until the window has had
        the focus without a box for quiet seconds; returns what they said."""
        shown = []
        while True:
            def probe():
                if self.app.poll() is not None:
                    raise GuiTestFailure("Termika ended (status %r); the boxes until then: %r"
                                         % (self.app.returncode, shown))
                if not self.no_box():
                    return "box"
                return "ready" if self.focused_window() == self.main_window else None
            if wait_for("a box or the window", probe) == "box":
                shown.append(self.box(self.app, *keys))
                continue
            calm_until = time.monotonic() + quiet
            while time.monotonic() < calm_until and self.no_box():
                time.sleep(0.05)
            if self.no_box():
                return shown

    def end_with_save(self):
        self.wait_ready()
        self.key("alt+e")
        return self.box(self.app, "Return")

    # -- disks ------------------------------------------------------------------

    def mount_tmpfs(self, path, options="size=64k"):
        needs_root("mounting a tmpfs")
        os.makedirs(path, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", options + ",mode=0755", "tmpfs", path], check=True)
        self.mounts.append(path)
        return path

    def remount(self, path, read_only):
        subprocess.run(["mount", "-o", "remount," + ("ro" if read_only else "rw"), path], check=True)


def fill(path):
    """Writes a file until the disk below path holds not one byte more."""
    with open(os.path.join(path, "fuellung"), "xb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0")
        except OSError:
            pass


# The name the scripts of the runs with more than one user call it by.
run_main = main


def table(rows):
    """Runs every row of a data table, each in a session of its own; the
    failures name their rows' tags. A row that cannot run here skips with
    its reason; the run skips when every row did."""
    def run(binary):
        failures, skipped = [], []
        for tag, case in rows:
            try:
                case(binary)
            except Skip as reason:
                report_skip(reason, tag)
                skipped.append(tag)
                continue
            except (GuiTestFailure, OSError) as failure:
                print("  row %s: FAILED, %s" % (tag, failure))
                failures.append("[%s] %s" % (tag, failure))
                continue
            print("  row %s: passed" % tag)
        if failures:
            raise GuiTestFailure("\n".join(failures))
        if len(skipped) == len(rows):
            raise Skip("every row skipped (above)")
    return run
