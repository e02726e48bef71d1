# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Runs the built Termika in a session of its own and drives it like a user.

Every session lives in a fresh temporary directory and starts its own
servers (Xvfb, optionally openbox, optionally a private D-Bus with the
accessibility bus, or a headless weston) in process groups of their own, so
that everything it started is stopped again, on failure as well.

Nothing here waits for a fixed time alone: every step polls for the state it
needs (a window, the focus, the end of the process) until a deadline.
"""

import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The deadlines are generous because the suite also runs on a busy two-core
# machine next to the compiler; a passing run never waits for them.
STEP_TIMEOUT = float(os.environ.get("TERMIKA_GUI_STEP_TIMEOUT", "20"))

# The user the permission cases run as: nobody, who owns no file here.
NOBODY = 65534

TERM_WIDTH = 20
EXPLANATION_WIDTH = 50

# The glossary that most runs start from, and the entry they add to it.
THREE = [
    ("Zebra", "gestreiftes Pferd Afrikas"),
    ("Apfel", "Kernobst"),
    ("Maus", "kleines Nagetier"),
]
IGEL = ("Igel", "stachliges Säugetier")


# ctest's SKIP_RETURN_CODE for the runs: a run ends with it only when it
# cannot run as the user the suite runs as, and says why.
SKIP_RETURN_CODE = 77

IS_ROOT = os.geteuid() == 0


class GuiTestFailure(Exception):
    pass


class Skip(Exception):
    """A run or a row that cannot run as this user, with the reason."""


# The name under which termika_gui's first users knew it.
GuiTestSkipped = Skip


def needs_root(what):
    if not IS_ROOT:
        raise Skip("needs root: " + what)


def as_user(uid, gid, groups=()):
    """The command prefix that runs a program as another user (root only)."""
    return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid] + (
        ["--groups=" + ",".join(str(g) for g in groups)] if groups else ["--clear-groups"])


def test_name():
    """The run's name in the suite: ctest's, or the script's and the run's."""
    return os.environ.get("TERMIKA_TEST_NAME") or "%s %s" % (os.path.basename(sys.argv[0]), sys.argv[2])


def report_skip(reason, row=None):
    """The line test.sh collects from the logs: SKIP <run> [<row>]: <reason>."""
    print("SKIP %s%s: %s" % (test_name(), " " + row if row else "", reason), flush=True)


def record_bytes(term, explanation):
    """One record as the program writes it: both fields at full width."""
    def line(text, width):
        return b'"' + text[:width].ljust(width).encode("cp1252") + b'"\r\n'
    return line(term, TERM_WIDTH) + line(explanation, EXPLANATION_WIDTH)


def file_bytes(records):
    return b"".join(record_bytes(t, e) for t, e in records)


# A run's recovery copy: the copy's name beside the file or in the state
# directory, a dot and the run's name (host, process id, start second).
RUN_COPY = re.compile(r"\.ungespeichert\.[A-Za-z0-9._-]+\.[0-9]+\.[0-9]+$")


def run_copies(folder):
    """The paths of the runs' recovery copies in a folder, sorted by name;
    none where the folder is missing."""
    try:
        names = sorted(os.listdir(folder))
    except FileNotFoundError:
        return []
    return [os.path.join(folder, n) for n in names if RUN_COPY.search(n)]


def run_copy(folder):
    """The one run's copy in the folder; fails unless there is just one."""
    copies = run_copies(folder)
    if len(copies) != 1:
        raise GuiTestFailure("one run's copy in %s expected, found %s" % (folder, [os.path.basename(c) for c in copies]))
    return copies[0]


def wait_for(what, probe, timeout=STEP_TIMEOUT, interval=0.05):
    """Polls probe() until it returns something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise GuiTestFailure("timed out waiting for " + what)
        time.sleep(interval)


def wait_for_equal(what, read, expected, timeout=STEP_TIMEOUT, interval=0.05):
    """Polls read() until it returns expected; the failure tells what it
    returned last."""
    seen = []

    def probe():
        seen[:] = [read()]
        return seen[0] == expected
    try:
        wait_for("%s to hold %r" % (what, expected), probe, timeout, interval)
    except GuiTestFailure:
        raise GuiTestFailure("timed out waiting for %s to hold %r; it holds %r" % (what, expected, seen[0]))


def check(condition, message):
    if not condition:
        raise GuiTestFailure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise GuiTestFailure("%s:\n  expected: %r\n  got:      %r" % (what, expected, actual))


class Session:
    """A private desktop session with the program's working directory.

    kind is "x11-wm" (Xvfb with openbox), "x11-bare" (Xvfb alone),
    "wayland" (headless weston) or "kwin" (KDE's compositor on a virtual
    screen, whose scripting tells where it put each window). accessibility starts a private session bus
    with the accessibility bus, which the program then joins.
    """

    def __init__(self, binary, kind="x11-wm", accessibility=False, data=None, extra_env=None, ordinary_user=False,
                 screen=None, extra_keys=""):
        self.binary = os.path.abspath(binary)
        self.ordinary_user = ordinary_user
        self.kind = kind
        self.wayland = kind in ("wayland", "kwin", "gnome")
        self.accessibility = accessibility or self.wayland
        self.initial_data = data
        self.extra_env = dict(extra_env or {})
        self.screen = screen or os.environ.get("TERMIKA_GUI_SCREEN", "1280x1024x24")
        self.extra_keys = extra_keys
        self.processes = []
        self.app = None
        self.main_window = None
        self.env = None
        self.dir = None

    # -- set-up and tear-down -------------------------------------------

    def __enter__(self):
        if self.ordinary_user:
            # Under root (CI) this never skips.
            needs_root("the program runs as the user nobody (%d) on files the test chowns to it, and only root "
                       "may switch users and give files away" % NOBODY)
        self.dir = tempfile.mkdtemp(prefix="termika-gui-")
        self.work = os.path.join(self.dir, "arbeit")
        os.mkdir(self.work)
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.dir,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "XDG_CACHE_HOME": os.path.join(self.dir, "cache"),
        }
        # A sanitizer build reports through these.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        # With a screen reader listening, the toolkit's AT-SPI bridge can drop
        # a held-back key event without deleting it (tests/lsan.supp). The
        # suppression knows it by the event filter that made it, which only a
        # full stack shows: the toolkit has no frame pointers.
        if self.accessibility and "ASAN_OPTIONS" in self.env:
            self.env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        try:
            # A session bus of its own in every session: without one, Qt's
            # D-Bus library would autolaunch a bus that outlives the test.
            self._start_session_bus()
            if self.kind == "wayland":
                self._start_weston()
            elif self.kind == "kwin":
                self._start_kwin()
            elif self.kind == "gnome":
                # GNOME's compositor, headless (gnome_shell.py).
                import gnome_shell
                gnome_shell.start(self)
            else:
                self._start_xvfb()
                if self.kind == "x11-wm":
                    self._start_openbox()
            if self.accessibility:
                self._start_accessibility_bus()
            if self.initial_data is not None:
                with open(self.data_path, "wb") as f:
                    f.write(self.initial_data)
            if self.ordinary_user:
                self._prepare_ordinary_user()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None and self.dir:
            for log in ("termika.log", "openbox.log", "weston.log", "kwin.log", "gnome-shell.log", "at-spi.log",
                        "xvfb.log"):
                text = self._log(log)
                if text:
                    sys.stderr.write("--- %s ---\n%s\n" % (log, text))
        self.close()
        return False

    def close(self):
        # Stop the program first, then the servers in reverse order.
        everything = ([self.app] if self.app else []) + list(reversed(self.processes))
        for proc in everything:
            self._stop(proc)
        self.processes = []
        if self.dir and os.environ.get("TERMIKA_GUI_KEEP") != "1":
            shutil.rmtree(self.dir, ignore_errors=True)

    @staticmethod
    def _stop(proc):
        if proc.poll() is None:
            try:
                os.killpg(proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()
        else:
            # The leader is gone; its group may still hold children.
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass

    def _spawn(self, args, env=None, log=None, **kw):
        out = open(os.path.join(self.dir, log), "wb") if log else subprocess.DEVNULL
        proc = subprocess.Popen(args, env=env or self.env, stdout=out, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True, **kw)
        if log:
            out.close()
        return proc

    def _prepare_ordinary_user(self):
        """The program runs as nobody; CI runs the tests as root.

        The user must reach the program and the work directory, and have a
        state directory of its own; the build tree may lie below a home
        that is closed to others, so the program is copied.
        """
        os.chmod(self.dir, 0o755)
        os.chmod(self.work, 0o777)
        binary = os.path.join(self.dir, "termika")
        shutil.copy2(self.binary, binary)
        os.chmod(binary, 0o755)
        self.binary = binary
        # The user's own, as a home is: the program keeps no state directory
        # on a way that others could change.
        self.state_home = os.path.join(self.dir, "state")
        os.mkdir(self.state_home, 0o700)
        os.chown(self.state_home, NOBODY, NOBODY)
        self.extra_env["XDG_STATE_HOME"] = self.state_home
        self.extra_env["HOME"] = self.state_home
        runtime = os.path.join(self.dir, "runtime-nobody")
        os.mkdir(runtime, 0o700)
        os.chown(runtime, NOBODY, NOBODY)
        self.extra_env["XDG_RUNTIME_DIR"] = runtime

    def _start_xvfb(self):
        # -displayfd lets the server pick a free display and tell us which.
        read_end, write_end = os.pipe()
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
             "-nolisten", "tcp", "-noreset"],
            env=self.env, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.dir, "xvfb.log"), "wb"),
            stdin=subprocess.DEVNULL, pass_fds=(write_end,), start_new_session=True)
        os.close(write_end)
        self.processes.append(proc)
        self.xvfb = proc
        number = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            ready, _, _ = select.select([read_end], [], [], max(remaining, 0))
            if not ready:
                os.close(read_end)
                raise GuiTestFailure("Xvfb reports no display")
            chunk = os.read(read_end, 16)
            if not chunk:
                os.close(read_end)
                raise GuiTestFailure("Xvfb has ended: " + self._log("xvfb.log"))
            number += chunk
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        # A German keyboard, so that umlauts and ß are typed on their own
        # keys, as a user types them, and not through a borrowed key code.
        self._run(["setxkbmap", "-layout", "de"])
        if self.extra_keys:
            self._add_keys(self.extra_keys)

    def _add_keys(self, letters):
        """Puts letters the German keyboard lacks on free keys, before the
        program starts.

        xdotool types such a letter by mapping it to a spare key for that
        one keystroke; the program learns of the new mapping only after a
        round trip of its own, and a keystroke that comes first arrives as
        a key without a letter and is lost. On a key of its own the letter
        comes like any other.
        """
        keymap = self._run(["xkbcomp", "-xkb", self.env["DISPLAY"], "-"])
        keycodes = keymap[keymap.index("xkb_keycodes"):keymap.index("xkb_types")]
        symbols_at = keymap.index("xkb_symbols")
        taken = set(re.findall(r"key\s+<(\w+)>", keymap[symbols_at:]))
        free = [name for name in re.findall(r"<(\w+)>\s*=\s*\d+;", keycodes) if name not in taken]
        check(len(free) >= len(letters), "only %d free keys for %r" % (len(free), letters))
        keys = "".join("    key <%s> { [ U%04X ] };\n" % (name, ord(letter)) for name, letter in zip(free, letters))
        end = keymap.index("\n};", symbols_at) + 1
        keymap = keymap[:end] + keys + keymap[end:]
        result = subprocess.run(["xkbcomp", "-w", "0", "-", self.env["DISPLAY"]], input=keymap.encode(),
                                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=STEP_TIMEOUT)
        check(result.returncode == 0, "xkbcomp did not load the keys for %r: %s"
              % (letters, result.stdout.decode(errors="replace")))

    def _start_openbox(self):
        self.processes.append(self._spawn(["openbox", "--sm-disable"], log="openbox.log"))
        wait_for("the window manager", self._window_manager_running)

    def _window_manager_running(self):
        out = self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check_rc=False)
        return "window id" in out

    def _start_weston(self):
        socket = "wayland-termika"
        self.processes.append(self._spawn(
            ["weston", "--backend=headless-backend.so", "--socket=" + socket, "--no-config",
             "--idle-time=0", "--width=1024", "--height=768"], log="weston.log"))
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], socket)
        wait_for("the Wayland compositor", lambda: os.path.exists(path))
        self.env["WAYLAND_DISPLAY"] = socket

    def _start_kwin(self):
        # The installed binary carries a file capability that an ordinary
        # user may not exercise in a container; a copy of it without one
        # runs anywhere. It keeps its name, by which KWin finds its plugins.
        binary = os.path.join(self.dir, "kwin", "kwin_wayland")
        os.mkdir(os.path.dirname(binary))
        shutil.copy(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", binary)
        socket = "wayland-termika"
        env = dict(self.env)
        # Only the scripts' own output, which tells where the windows are.
        env["QT_LOGGING_RULES"] = "*.debug=false;js.debug=true;kwin_scripting.debug=true"
        self.processes.append(self._spawn(
            [binary, "--virtual", "--no-lockscreen", "--no-global-shortcuts", "--socket", socket,
             "--width", "1024", "--height", "768"], env=env, log="kwin.log"))
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], socket)
        wait_for("the Wayland compositor KWin", lambda: os.path.exists(path))
        wait_for("the scripts of KWin", lambda: "org.kde.kwin.Scripting" in self._run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting",
             "org.freedesktop.DBus.Introspectable.Introspect"], check_rc=False))
        self.env["WAYLAND_DISPLAY"] = socket
        self.scripts = 0

    def compositor_windows(self):
        """KWin's windows as dicts: caption, pid, frame (x, y, w, h), parent
        (the caption of the transient parent or None) and active."""
        self.scripts += 1
        tag = "termika-%d" % self.scripts
        script = os.path.join(self.dir, tag + ".js")
        with open(script, "w") as f:
            f.write("""
const all = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (let i = 0; i < all.length; ++i) {
    const w = all[i], g = w.frameGeometry;
    print("%(tag)s|" + JSON.stringify({caption: w.caption, pid: w.pid, frame: [g.x, g.y, g.width, g.height],
        parent: w.transientFor ? w.transientFor.caption : null, parentPid: w.transientFor ? w.transientFor.pid : null,
        active: w.active}));
}
print("%(tag)s|end");
""" % {"tag": tag})
        call = ["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting"]
        self._run(call + ["org.kde.kwin.Scripting.loadScript", "string:" + script, "string:" + tag])
        self._run(call + ["org.kde.kwin.Scripting.start"])
        marker = tag + "|"

        def lines():
            found = [line.split(marker, 1)[1] for line in self._log_all("kwin.log").splitlines() if marker in line]
            return found if found and found[-1] == "end" else None
        found = wait_for("the window list of KWin", lines)
        self._run(call + ["org.kde.kwin.Scripting.unloadScript", "string:" + tag], check_rc=False)
        return [json.loads(line) for line in found[:-1]]

    def _log_all(self, name):
        try:
            with open(os.path.join(self.dir, name), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def _start_session_bus(self):
        proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(proc)
        ready, _, _ = select.select([proc.stdout], [], [], STEP_TIMEOUT)
        check(ready, "dbus-daemon reports no address")
        address = proc.stdout.readline().decode().strip()
        check(address, "dbus-daemon reports no address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        self.processes.append(self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                          log="at-spi.log"))
        wait_for("the accessibility bus", self._accessibility_bus_address)

    def _accessibility_bus_address(self):
        out = self._run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                         "org.a11y.Bus.GetAddress"], check_rc=False)
        return "unix:" in out

    def _run(self, args, check_rc=True):
        result = subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, timeout=STEP_TIMEOUT)
        if check_rc and result.returncode != 0:
            raise GuiTestFailure("%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def _log(self, name):
        try:
            with open(os.path.join(self.dir, name), "rb") as f:
                return f.read().decode(errors="replace")[-4000:]
        except OSError:
            return ""

    # -- the program ----------------------------------------------------

    @property
    def data_path(self):
        return os.path.join(self.work, "begriffe.txt")

    def data(self):
        """The data file's bytes, or None when there is none."""
        try:
            with open(self.data_path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def start(self):
        self.app = self.spawn_program()
        if not self.wayland:
            self.wait_main_window(self.app)
        return self.app

    def spawn_program(self, cwd=None, extra_env=None, log="termika.log"):
        """Starts the program (another instance, too) without waiting for it."""
        env = dict(self.env)
        env["QT_QPA_PLATFORM"] = "wayland" if self.wayland else "xcb"
        if self.accessibility:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.update(self.extra_env)
        env.update(extra_env or {})
        args = [self.binary]
        if self.ordinary_user:
            args = as_user(NOBODY, NOBODY) + args
        return self._spawn(args, env=env, log=log, cwd=cwd or self.work)

    def program_output(self):
        return self._log("termika.log")

    def _windows(self, proc=None):
        """Visible top-level windows of the program, as (id, title)."""
        proc = proc or self.app
        if proc is None or proc.poll() is not None:
            return []
        out = self._run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid)], check_rc=False)
        windows = []
        for wid in out.split():
            name = self._run(["xdotool", "getwindowname", wid], check_rc=False).rstrip("\n")
            windows.append((wid, name))
        return windows

    def _main_window(self, proc=None):
        # A message box at the start has the same title; it is the one that
        # stands over another window.
        for wid, name in self._windows(proc):
            if name == "Termika" and "window id" not in self._run(["xprop", "-id", wid, "WM_TRANSIENT_FOR"],
                                                                  check_rc=False):
                return wid
        return None

    def wait_main_window(self, proc=None):
        """Waits for proc's main window (the program's by default), remembers
        it and returns it; the failure says how the program ended."""
        proc = proc or self.app
        try:
            found = wait_for("the Termika window of pid %d" % proc.pid,
                             lambda: self._main_window(proc) if proc.poll() is None else "ended")
        except GuiTestFailure:
            raise GuiTestFailure("no Termika window; it shows %r" % (self.shown_instead(proc),))
        if found == "ended":
            raise GuiTestFailure("Termika ended with %r before its window came: %s"
                                 % (proc.returncode, self._log(getattr(proc, "log", "termika.log"))[-500:]))
        proc.main_window = found
        if proc is self.app:
            self.main_window = found
        return found

    def focused_window(self):
        return self._run(["xdotool", "getwindowfocus"], check_rc=False).strip()

    def wait_focus(self, wid, what):
        wait_for(what + " with the focus", lambda: self.focused_window() == wid)

    def wait_ready(self):
        """The window is shown and holds the keyboard focus.

        Under a window manager also wait until the manager itself counts it
        as the active window: its own keys (Alt+F4) act on that one.
        """
        self.wait_focus(self.main_window, "the window Termika")
        if self.kind == "x11-wm":
            wait_for("the window manager's active window",
                     lambda: self.active_window() == int(self.main_window))

    def active_window(self):
        out = self._run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check_rc=False)
        try:
            return int(out.rsplit("#", 1)[1].split(",")[0].strip(), 16)
        except (IndexError, ValueError):
            return None

    def shown_instead(self, proc):
        """What proc shows where its main window was awaited: its windows."""
        return self._windows(proc)

    def _main_window_of(self, proc):
        return self.main_window if proc is self.app else getattr(proc, "main_window", None)

    def box_window(self, proc=None):
        """Waits for a window of proc (the program by default) that is not
        its main window, a message box; returns (id, title)."""
        proc = proc or self.app

        def probe():
            if proc.poll() is not None:
                return "ended"
            others = [(w, n) for w, n in self._windows(proc) if w != self._main_window_of(proc)]
            return others[0] if others else None
        found = wait_for("a message box of pid %d" % proc.pid, probe)
        if found == "ended":
            raise GuiTestFailure("Termika ended (status %r) where a box was expected" % (proc.returncode,))
        return found

    def wait_message_box(self, proc=None):
        """Waits for a message box of proc with the focus; returns (id, title)."""
        box = self.box_window(proc)
        self.wait_focus(box[0], "the message box " + repr(box[1]))
        return box

    def answer(self, proc, *keys):
        """Answers the box proc (the program when None) shows with keys;
        waits until it is gone and returns its title."""
        proc = proc or self.app
        wid, title = self.wait_message_box(proc)
        self.key(*keys)
        wait_for("the closing of " + repr(title),
                 lambda: all(w != wid for w, _ in self._windows(proc)) or proc.poll() is not None)
        return title

    def answer_message_box(self, *keys):
        """Waits for the program's next message box, answers it with keys and returns its title."""
        return self.answer(None, *keys)

    def no_box(self, proc=None):
        proc = proc or self.app
        return all(w == self._main_window_of(proc) for w, _ in self._windows(proc))

    def no_message_box(self):
        return self.no_box()

    def key(self, *keys, delay=40):
        """Presses the keys one after another, delay milliseconds apart."""
        self._run(["xdotool", "key", "--delay", str(delay)] + list(keys))

    def type(self, text):
        self._run(["xdotool", "type", "--delay", "40", text])

    def click(self, x, y, repeat=1):
        """Clicks at a point of the main window's client area."""
        self._run(["xdotool", "mousemove", "--window", self.main_window, str(x), str(y)])
        self._run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1"])

    def close_through_frame(self):
        """The window manager's close keystroke, as a user presses it.

        openbox now and then drops that keystroke when it comes within
        moments of a new window; then it is pressed again, as a user would,
        but only while neither a question nor the end has come.
        """
        def answered():
            return self.app.poll() is not None or not self.no_message_box() or self._main_window() is None
        for _ in range(3):
            self.key("alt+F4")
            try:
                wait_for("Alt+F4 to take effect", answered, timeout=3)
                return
            except GuiTestFailure:
                continue
        raise GuiTestFailure("Alt+F4 does not close the window")

    def wait_exit(self, timeout=STEP_TIMEOUT, proc=None):
        proc = proc or self.app
        deadline = time.monotonic() + timeout
        while proc.poll() is None:
            if time.monotonic() > deadline:
                raise GuiTestFailure("Termika has not ended")
            time.sleep(0.05)
        return proc.returncode

    def window_geometry(self, wid):
        """(x, y, width, height) of a window on the screen."""
        out = self._run(["xdotool", "getwindowgeometry", "--shell", wid])
        values = dict(line.split("=", 1) for line in out.split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def frame_geometry(self, wid):
        """(x, y, width, height) of the window manager's frame around a window.

        Read from the frame window itself: xdotool counts the title bar
        twice for a window in a frame.
        """
        tree = self._run(["xwininfo", "-id", wid, "-tree"])
        return self.absolute_geometry(tree.split("Parent window id:", 1)[1].split()[0])

    def absolute_geometry(self, wid):
        """(x, y, width, height) of a window on the screen, as the X server has it."""
        info = self._run(["xwininfo", "-id", wid])
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def screenshot(self, path, wid="root"):
        self._run(["import", "-window", wid, path])

    def config_file(self, relative, text):
        """Writes a file below the session's private XDG_CONFIG_HOME."""
        path = os.path.join(self.env["XDG_CONFIG_HOME"], relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


class Picture:
    """A screenshot's pixels, read through ImageMagick as a plain PPM."""

    def __init__(self, path):
        raw = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE, check=True,
                             timeout=STEP_TIMEOUT).stdout
        fields = raw.split(maxsplit=4)
        check(fields[0] == b"P6", "no PPM from " + path)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4]

    def rgb(self, x, y):
        """The pixel at x, y; a point beside the picture takes its nearest edge."""
        x, y = min(max(x, 0), self.width - 1), min(max(y, 0), self.height - 1)
        i = 3 * (y * self.width + x)
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def grey(self, x, y):
        return sum(self.rgb(x, y)) // 3


def main(runs):
    """Runs the named run (sys.argv[2]) of the table runs with the binary sys.argv[1]."""
    if len(sys.argv) != 3 or sys.argv[2] not in runs:
        sys.stderr.write("usage: %s PROGRAM {%s}\n" % (sys.argv[0], "|".join(runs)))
        return 2
    started = time.monotonic()
    try:
        runs[sys.argv[2]](sys.argv[1])
    except GuiTestFailure as failure:
        sys.stderr.write("FAILED in %s: %s\n" % (sys.argv[2], failure))
        return 1
    except Skip as reason:
        report_skip(reason)
        return SKIP_RETURN_CODE
    print("%s: passed in %.1f s" % (sys.argv[2], time.monotonic() - started))
    return 0
