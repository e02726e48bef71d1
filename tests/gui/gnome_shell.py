# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""GNOME's compositor for a Session of kind "gnome".

gnome-shell runs headless on a virtual monitor of 1024x768, as a Wayland
compositor without Xwayland, with everything of its own in the session's
directory: its settings in a key file (the program's desktop is untouched),
a system bus of its own (the shell asks the login manager there, and finds
nobody, which it takes in its stride), and the tests' extension
(gnome_extension/), which tells on the session bus where the compositor put
each window and starts programs the way the shell's launcher does.
"""

import json
import os
import shutil
import subprocess

from termika_gui import STEP_TIMEOUT, GuiTestFailure, check, wait_for

EXTENSION = "termika-test@termika.github.io"
HERE = os.path.dirname(os.path.abspath(__file__))
SHELL_CALL = ["dbus-send", "--session", "--print-reply=literal", "--dest=io.github.termika.TestShell",
              "/io/github/termika/TestShell"]


def start(s):
    binary = shutil.which("gnome-shell")
    if not binary:
        raise GuiTestFailure("gnome-shell is not installed (Debian package gnome-shell; "
                             "./run.sh --prepare --with-tests installs it)")
    data = os.path.join(s.dir, "gnome-data")
    extension = os.path.join(data, "gnome-shell", "extensions", EXTENSION)
    os.makedirs(extension)
    shutil.copy(os.path.join(HERE, "gnome_extension", "extension.js"), extension)
    with open(os.path.join(extension, "metadata.json"), "w") as f:
        json.dump({"uuid": EXTENSION, "name": "Termika test", "shell-version": ["43"],
                   "description": "Where the windows are, for the tests"}, f)
    settings = os.path.join(s.dir, "gnome-config", "glib-2.0", "settings")
    os.makedirs(settings)
    with open(os.path.join(settings, "keyfile"), "w") as f:
        f.write("[org/gnome/shell]\nenabled-extensions=['%s']\nwelcome-dialog-last-shown-version='999'\n" % EXTENSION)
    system_bus = os.path.join(s.env["XDG_RUNTIME_DIR"], "system-bus")
    s.processes.append(s._spawn(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + system_bus],
                                log="system-bus.log"))
    wait_for("the shell's system bus", lambda: os.path.exists(system_bus))
    # As in a GNOME session: the desktop's name, under which the shell's
    # settings for its compositor apply (attached modal dialogs among them),
    # for the program as well.
    s.env["XDG_CURRENT_DESKTOP"] = "GNOME"
    env = dict(s.env)
    env.update({"XDG_DATA_HOME": data, "XDG_CONFIG_HOME": os.path.join(s.dir, "gnome-config"),
                "GSETTINGS_BACKEND": "keyfile", "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + system_bus,
                "XDG_SESSION_TYPE": "wayland"})
    socket = "wayland-termika"
    s.processes.append(s._spawn([binary, "--headless", "--wayland", "--no-x11", "--virtual-monitor", "1024x768",
                                 "--wayland-display", socket], env=env, log="gnome-shell.log"))
    wait_for("the Wayland compositor gnome-shell", lambda: os.path.exists(os.path.join(s.env["XDG_RUNTIME_DIR"],
                                                                                       socket)))
    s.env["WAYLAND_DISPLAY"] = socket
    # The shell's windows, in the form the tests know from KWin.
    s.compositor_windows = lambda: shell_state(s)["windows"]
    # The shell has started once its extension answers and the overview it
    # opens on has gone.
    wait_for("the desktop of gnome-shell", lambda: (lambda state: state and not state["startingUp"] and
                                                    not state["overview"])(shell_state(s, check_rc=False)),
             timeout=STEP_TIMEOUT * 2)


def shell_state(s, check_rc=True):
    """The shell's view: windows (caption, pid, frame, parent, parentPid,
    active, attached), overview, startingUp, workArea; None while it does
    not answer."""
    result = subprocess.run(SHELL_CALL + ["io.github.termika.TestShell.Windows"], env=s.env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=STEP_TIMEOUT)
    if result.returncode != 0:
        check(not check_rc, "the tests' extension in gnome-shell does not answer: " + result.stderr.decode())
        return None
    return json.loads(result.stdout.decode())


def launch(s, desktop_file):
    """Starts a program from its desktop file as the shell's launcher does."""
    s._run(SHELL_CALL + ["io.github.termika.TestShell.Launch", "string:" + desktop_file])


def startup_id(s, desktop_file):
    """A startup id of the shell's launcher for the program of desktop_file,
    as the shell hands it to a program it starts."""
    out = s._run(SHELL_CALL + ["io.github.termika.TestShell.StartupId", "string:" + desktop_file])
    return out.strip()
