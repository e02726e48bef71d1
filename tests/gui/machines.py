# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Two machines on one network share, on the test's own kernel.

A server: sshd of the test's own, with its own configuration and host key
in the session's directory, listening on the loopback address of a network
namespace of its own (nothing of the machine's /etc/ssh is used, no system
sshd is started). One folder of it is mounted twice through sshfs, once
for each machine. Each machine is a login of the victim with a home, a
state directory and buses of its own, and everything it runs runs in a UTS
namespace of its own with the machine's host name; on a share, neither the
kernel's locks nor the file's attributes pass between two mounts, as between
two machines.

sshd runs as the victim, so that it needs no privilege separation
directory of the machine's and can let in only that one user, by a key of
the test's own. The mounts are root's, with allow_other so that the victim
may use them, and without idmap: both sides are one machine, the uids are
the same, and idmap=user would show the victim's files as root's. Root is
needed for the namespaces and the mounts: as an ordinary user every run
skips and says so.
"""

import os
import pwd
import shutil
import subprocess

from hostile import VICTIM_GID, VICTIM_UID, HostileSession, User, make_dir
from termika_gui import GuiTestFailure, Skip, check, needs_root, wait_for

SSHD = "/usr/sbin/sshd"
PORT = 2222
TOOLS = {"sshd": "openssh-server", "ssh": "openssh-client", "ssh-keygen": "openssh-client", "sshfs": "sshfs",
         "unshare": "util-linux", "nsenter": "util-linux", "ip": "iproute2"}


class Machine(User):
    """A machine of the share: the victim logged in there, with its host
    name, its mount of the share and buses of its own."""

    def __init__(self, session, host):
        self.host = host
        super().__init__(session, host, VICTIM_UID, VICTIM_GID)
        self.share = make_dir(os.path.join(session.dir, "mnt-" + host), VICTIM_UID, VICTIM_GID, 0o755)

    def prefix(self):
        # The host name is set in the namespace before the victim takes over.
        return ["unshare", "--uts", "sh", "-c", 'hostname "$0" && exec "$@"', self.host] + super().prefix()

    @property
    def data_path(self):
        return os.path.join(self.share, "begriffe.txt")


class MachinesSession(HostileSession):
    """A session with a server and machines that mount its folder."""

    def __init__(self, binary, hosts=("rechner-a", "rechner-b")):
        super().__init__(binary)
        self.hosts = hosts
        self.machines = []

    def __enter__(self):
        needs_root("a network namespace for sshd, a UTS namespace per machine and the sshfs mounts (unshare, "
                   "mount)")
        for tool, package in TOOLS.items():
            if not (os.access(SSHD, os.X_OK) if tool == "sshd" else shutil.which(tool)):
                raise Skip("%s is not installed (package %s; ./run.sh --prepare --with-tests installs it)"
                           % (tool, package))
        if not os.path.exists("/dev/fuse"):
            raise Skip("no /dev/fuse for the sshfs mounts")
        super().__enter__()
        try:
            self._start_server()
            for host in self.hosts:
                machine = Machine(self, host)
                self._start_desktop(machine)
                self.users.append(machine)
                self._mount(machine)
                self.machines.append(machine)
        except BaseException:
            self.close()
            raise
        return self

    def _start_server(self):
        self.server = make_dir(os.path.join(self.dir, "server"), 0, 0, 0o755)
        # The glossary's folder on the server: the victim's own, as a home
        # directory's folder is.
        self.folder = make_dir(os.path.join(self.server, "glossar"), VICTIM_UID, VICTIM_GID, 0o755)
        keys = make_dir(os.path.join(self.server, "keys"), 0, 0, 0o755)
        for name in ("host", "user"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "termika-test", "-f",
                            os.path.join(keys, name)], check=True, stdout=subprocess.DEVNULL)
        os.chown(os.path.join(keys, "host"), VICTIM_UID, VICTIM_GID)
        authorized = os.path.join(keys, "authorized_keys")
        shutil.copy(os.path.join(keys, "user.pub"), authorized)
        os.chmod(authorized, 0o644)
        config = os.path.join(self.server, "sshd_config")
        with open(config, "w") as f:
            f.write("\n".join([
                "ListenAddress 127.0.0.1:%d" % PORT,
                "HostKey " + os.path.join(keys, "host"),
                "AuthorizedKeysFile " + authorized,
                "AuthenticationMethods publickey",
                "PasswordAuthentication no",
                "KbdInteractiveAuthentication no",
                # The account check of a locked account (nobody's) is PAM's.
                "UsePAM yes",
                "StrictModes no",
                "PidFile none",
                "PrintMotd no",
                "Subsystem sftp internal-sftp",
                "ForceCommand internal-sftp",
                "LogLevel VERBOSE", ""]))
        os.chmod(config, 0o644)
        self.sshd = self._spawn(["unshare", "--net", "sh", "-c", 'ip link set lo up && exec "$@"', "sh"]
                                + self.victim.prefix() + [SSHD, "-D", "-e", "-f", config], log="sshd.log")
        self.processes.append(self.sshd)

        def listening():
            if self.sshd.poll() is not None:
                raise Skip("sshd in a network namespace of its own did not start: " + self._log("sshd.log"))
            return "Server listening" in self._log("sshd.log")
        wait_for("sshd on the loopback address of its namespace", listening)
        self.ssh_command = " ".join([
            "nsenter", "--net=/proc/%d/ns/net" % self.sshd.pid, "ssh", "-F", "/dev/null",
            "-o", "IdentityFile=" + os.path.join(keys, "user"), "-o", "IdentitiesOnly=yes",
            "-o", "UserKnownHostsFile=" + os.path.join(self.server, "known_hosts"),
            "-o", "StrictHostKeyChecking=accept-new", "-o", "LogLevel=ERROR", "-o", "BatchMode=yes",
            "-p", str(PORT)])

    def _mount(self, machine):
        # In the foreground: the session stops it with its other servers,
        # and the mount goes with it.
        proc = self._spawn(["sshfs", "-f", "-o", "allow_other", "-o", "ssh_command=" + self.ssh_command,
                            "%s@127.0.0.1:%s" % (pwd.getpwuid(VICTIM_UID).pw_name, self.folder), machine.share], log="sshfs-%s.log" % machine.host)
        self.processes.append(proc)
        self.mounts.append(machine.share)

        def mounted():
            if proc.poll() is not None:
                raise GuiTestFailure("sshfs for %s ended: %s" % (machine.host, self._log("sshfs-%s.log"
                                                                                        % machine.host)))
            with open("/proc/self/mountinfo") as f:
                return any(line.split()[4] == machine.share and " fuse.sshfs " in line for line in f)
        wait_for("the share mounted on " + machine.host, mounted)

    def machine(self, host):
        return next(m for m in self.machines if m.host == host)

    def launch_on(self, machine, args=(), extra_env=None, settle=True):
        """Starts the program on a machine, in its mount of the share."""
        return self.launch(machine, cwd=machine.share, args=args, extra_env=extra_env, settle=settle)

    def start_on(self, machine, args=(), extra_env=None):
        """Starts the program on a machine and makes it the one the keys go
        to; waits for its window."""
        proc = self.launch_on(machine, args, extra_env)
        self.wait_main_window(proc)
        self.app = proc
        self.main_window = proc.main_window
        return proc

    def focus_run(self, proc):
        """Makes proc the run that keys, boxes and the focus checks go to,
        and brings its window up, as a click on it would."""
        self.app = proc
        self.main_window = proc.main_window
        self._run(["xdotool", "windowactivate", self.main_window], check_rc=False)
        self.wait_ready()
        return proc

    def close(self):
        # The runs end before their share goes: a run that still has a box
        # open on a lazily unmounted share is stopped all the same.
        for proc in self.runs:
            self._stop(proc)
        super().close()


def fields(line):
    """A lock line's fields: pid, uid, start seconds, host, alive seconds
    (the start where a line has only the first four)."""
    parts = line.decode("latin-1").split()
    check(len(parts) in (4, 5), "not a lock line: %r" % (line,))
    pid, uid, start = int(parts[0]), int(parts[1]), int(parts[2])
    return pid, uid, start, parts[3], int(parts[4]) if len(parts) == 5 else start
