# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Power cuts at every moment of one way the program writes.

The program (crash_run: the real start sequence and window, its boxes
answered through the dialog seam) runs one sequence of steps under strace,
and every call that changes the files below the test's tree is recorded:
creates, writes, truncations, renames, links, unlinks, new directories and
the syncs. From that record every on-disk state a power cut could leave is
built as a real tree, the program is started on it, its restore question
answered Ja and, in a second start, Nein, and the files and what the window
loaded are checked.

The model of the file system:
- a file's data operations (writes, truncations) form one stream; a
  directory's name operations (create, mkdir, rename, link, unlink) another;
- fsync or fdatasync of a file or directory makes its own stream durable up
  to that call, and nothing else;
- a new directory exists only while its parent's stream keeps its mkdir: it
  needs its parent's fsync as well as its own;
- after a crash each stream keeps some prefix of its operations at least as
  long as its durable part, independently of all other streams;
- the last kept write of a file may be cut: at 1 byte, half its length and
  one byte short (a cut at 0 bytes is the shorter prefix);
- a rename is atomic: it is kept whole or not at all.
A crash point is the moment after each recorded call (and before the
first); every point is tried. The states of a point are the combinations of
every stream's possible prefixes. Bounds: a cut write is cut at the three
places above only; and where a point has more than COMBINATION_LIMIT
combinations, each stream is varied alone while all others stay at their
full prefix, and again while they stay at their durable one (with the
program's syncs no sequence below comes near it: a point has a few dozen
combinations at most). States that give the same tree are started once and
checked against every point that leads to them.

Checks on every state, after the real start (with Ja and, where the
question comes, again with Nein):
- no start is refused (no "bereits ... geöffnet", no "sonstiger Fehler", the
  window comes up);
- begriffe.txt holds whole contents, byte for byte, whatever the start did
  to it: while a save runs, the contents it replaces, any whole contents
  since or the next; once the save has ended the program, the contents that
  no crash there can undo or later ones;
- every file the program puts in place by a rename (the recovery copy, the
  backup) is absent or holds contents that it had whole at a rename, and Ja
  loads a whole table that a run wrote;
- no committed record is lost: one answer (or the start without a
  question) gives the window the table of the last commit whose message was
  shown before the crash, or a later one. The table a run starts with is
  the first such table: begriffe.txt's, or the copy's after Ja.

Files are told apart by what the program does with them, not by their names
(except the data file's own, which is fixed): the file that the recorded run
renames away is a temporary; one that it renames into place while committing
a change is a recovery copy, while saving a backup; one created exclusively
and never renamed is a lock.

Usage: crash_states.py --driver crash_run --shim fault_shim.so
       [--strace strace] SEQUENCE
Prints the crash points, the states (per point, summed), the distinct trees
among them and how many of those violate a check; exits 1 on a violation,
2 when the run cannot be recorded or modelled.
"""

import argparse
import hashlib
import itertools
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import urllib.parse

COMBINATION_LIMIT = 256
NOBODY = 65534
RUN_TIMEOUT = 60

TRACED = ("open,openat,openat2,creat,write,pwrite64,writev,pwritev,pwritev2,lseek,ftruncate,truncate,"
          "fsync,fdatasync,sync_file_range,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir,"
          "link,linkat,symlink,symlinkat,close,dup,dup2,dup3,fcntl,copy_file_range,sendfile,fallocate")


def field(text, width):
    return b'"' + text[:width].ljust(width).encode("cp1252") + b'"\r\n'


def table_bytes(records):
    return b"".join(field(t, 20) + field(e, 50) for t, e in records)


START = [("Apfel", "Kernobst mit Kerngehäuse"), ("Zebra", "gestreiftes Pferd")]

# name: (what the tree holds before, what a killed run before it did,
#        answer to the restore question in the recorded run, the steps)
SEQUENCES = {
    "neu": dict(doc="start, commit, change, save by rename (ordinary directory)",
                steps="add Haus|Gebäude;change Apfel|Baumfrucht;save"),
    "reste": dict(doc="start after a save killed before its rename: leftover temporary, copy and stale lock "
                      "cleaned up, Nein, deletion, commit, save",
                  before=dict(steps="add Kiwi|Beere;save",
                              fault={"TERMIKA_FAULT_CALL": "rename", "TERMIKA_FAULT_ACTION": "kill-before"}),
                  restore="nein", steps="delete Zebra;add Haus|Gebäude;save"),
    "wiederherstellen": dict(doc="start after a killed run: restore from the copy (Ja), deletion, save",
                             before=dict(steps="add Kiwi|Beere;kill"),
                             restore="ja", steps="delete Apfel;save"),
    "hartlink": dict(doc="rewrite in place: begriffe.txt has a second hard link",
                     link=True, steps="add Haus|Gebäude;change Apfel|Baumfrucht;save"),
    "fremder_ordner": dict(doc="rewrite in place as an ordinary user in a directory they may not write",
                           closed=True, ordinary=True, steps="add Haus|Gebäude;change Zebra|Tier mit Streifen;save"),
}


class Failure(Exception):
    pass


# -- the tree ---------------------------------------------------------------

class Tree:
    """The test's directories: fs/ is what the program writes and what a
    crash state replaces; everything else (home, reports) stays."""

    def __init__(self, sequence, driver):
        self.seq = sequence
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="termika-crash-"))
        os.chmod(self.root, 0o755)
        self.fs = os.path.join(self.root, "fs")
        self.data = os.path.join(self.fs, "daten")
        self.state_home = os.path.join(self.fs, "zustand")
        self.other = os.path.join(self.fs, "andere")
        self.home = os.path.join(self.root, "home")
        self.reports = os.path.join(self.root, "bericht")
        self.ordinary = sequence.get("ordinary", False)
        self.drop = self.ordinary and os.geteuid() == 0
        self.uid = NOBODY if self.drop else os.geteuid()
        self.gid = NOBODY if self.drop else os.getegid()
        for d in (self.fs, self.data, self.state_home, self.other, self.home, self.reports):
            os.mkdir(d)
        os.chmod(self.state_home, 0o700)
        os.chmod(self.home, 0o700)
        os.chmod(self.reports, 0o777)
        # The build tree may lie below a home that is closed to others.
        self.driver = os.path.join(self.root, "crash_run")
        shutil.copy2(driver, self.driver)
        os.chmod(self.driver, 0o755)
        if self.drop:
            for d in (self.fs, self.data, self.state_home, self.other, self.home):
                os.chown(d, self.uid, self.gid)
        self.report_count = 0

    def close(self):
        if os.environ.get("TERMIKA_CRASH_KEEP") == "1":
            sys.stderr.write("Baum bleibt: %s\n" % self.root)
            return
        make_writable(self.root)
        shutil.rmtree(self.root, ignore_errors=True)

    def env(self, restore, steps, fault=None, shim=None):
        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.home,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "offscreen",
            "XDG_STATE_HOME": self.state_home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": self.home,
            # No session bus: a start must not reach a window of another test.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.root, "kein-bus"),
            "TERMIKA_CRASH_RESTORE": restore,
            "TERMIKA_CRASH_STEPS": steps,
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if fault:
            env.update(fault)
            env["LD_PRELOAD"] = shim
        self.report_count += 1
        report = os.path.join(self.reports, "bericht-%d.txt" % self.report_count)
        env["TERMIKA_CRASH_REPORT"] = report
        return env, report

    def command(self):
        cmd = [self.driver]
        if self.drop:
            cmd = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--"] + cmd
        return cmd


def make_writable(path):
    for dirpath, dirnames, _ in os.walk(path):
        for d in dirnames:
            try:
                os.chmod(os.path.join(dirpath, d), 0o700)
            except OSError:
                pass
    try:
        os.chmod(path, 0o700)
    except OSError:
        pass


def run_driver(tree, restore, steps, prefix=(), fault=None, shim=None):
    env, report = tree.env(restore, steps, fault, shim)
    proc = subprocess.run(list(prefix) + tree.command(), cwd=tree.data, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=RUN_TIMEOUT)
    with open(report, "rb") as f:
        lines = f.read().decode("utf-8").splitlines()
    os.unlink(report)
    return proc, lines


def parse_report(lines):
    events = []
    for line in lines:
        key, _, value = line.partition(" ")
        if key in ("box", "table", "step"):
            value = urllib.parse.unquote(value)
        events.append((key, value))
    return events


def parse_table(value):
    if not value:
        return ()
    return tuple(tuple(part.rstrip() for part in record.split("|", 1)) for record in value.split("/"))


def parse_table_bytes(data):
    fields = [line[1:-1].decode("cp1252").rstrip() for line in bytes(data).split(b"\r\n") if line]
    return tuple(zip(fields[0::2], fields[1::2]))


# -- the recorded calls -----------------------------------------------------

HEX = re.compile(r"\\x([0-9a-f]{2})")


def unhex(text):
    return bytes(int(h, 16) for h in HEX.findall(text))


def split_args(text):
    """Top-level comma-separated arguments of a strace call line."""
    args, depth, cur, quoted = [], 0, [], False
    for ch in text:
        if quoted:
            cur.append(ch)
            if ch == '"':
                quoted = False
            continue
        if ch == '"':
            quoted = True
        elif ch in "[{<(":
            depth += 1
        elif ch in "]}>)":
            depth -= 1
        elif ch == "," and depth == 0:
            args.append("".join(cur).strip())
            cur = []
            continue
        cur.append(ch)
    if cur:
        args.append("".join(cur).strip())
    return args


def annotated_path(arg):
    """The path strace -y shows for an fd argument: 3</dir/file>."""
    m = re.match(r"^([A-Z_0-9-]+)<((?:\\x[0-9a-f]{2})*)>", arg)
    if not m:
        return None, None
    return m.group(1), os.fsdecode(unhex(m.group(2)))


def string_arg(arg):
    m = re.match(r'^"((?:\\x[0-9a-f]{2})*)"(\.\.\.)?', arg)
    if not m:
        raise Failure("kein Text: " + arg[:80])
    if m.group(2):
        raise Failure("strace hat einen Text gekürzt")
    return unhex(m.group(1))


def join_at(dirarg, patharg):
    path = os.fsdecode(string_arg(patharg))
    if path.startswith("/"):
        return os.path.normpath(path)
    _, base = annotated_path(dirarg)
    if base is None:
        raise Failure("Verzeichnis ohne Pfad: " + dirarg[:80])
    return os.path.normpath(os.path.join(base, path))


CALL = re.compile(r"^(\d+) +(?:(\w+)\((.*)\) += (.*)|(\w+)\((.*) <unfinished \.\.\.>|<\.\.\. (\w+) resumed>(.*)\) += (.*))$")


def strace_calls(path):
    """(name, args, result) of every finished call, unfinished ones joined."""
    pending = {}
    with open(path, "rb") as f:
        for raw in f:
            line = raw.decode("ascii", "replace").rstrip("\n")
            m = CALL.match(line)
            if not m:
                continue
            pid = m.group(1)
            if m.group(2):
                yield m.group(2), m.group(3), m.group(4)
            elif m.group(5):
                pending[pid] = (m.group(5), m.group(6))
            else:
                name, head = pending.pop(pid, (m.group(7), ""))
                yield name, head + m.group(8), m.group(9)


class Node:
    def __init__(self, kind, data=b"", mode=0o600, uid=None, gid=None):
        self.kind = kind
        self.data = bytearray(data)
        self.entries = {}
        self.mode = mode
        self.uid = uid
        self.gid = gid


class Recording:
    """The calls of one run as operations on streams, replayed on a model of
    the tree so that every fd and name is known as the node it reaches."""

    def __init__(self, tree):
        self.tree = tree
        self.nodes = []
        self.root = self._scan(tree.fs)
        self.initial = self._snapshot()
        # Tables in files that a run before left, offered by the start.
        self.initial_tables = {parse_table_bytes(n.data) for n in self.nodes if n.kind == "file"}
        self.ops = []        # dicts: kind, stream, ...; barriers are ops too
        self.markers = []    # (crash point index, key, value)
        self.fds = {}
        self.renamed_into = {}   # name path -> list of contents whole at a rename
        self.phase = "start"
        self.roles = {}
        self.data_path = os.path.join(tree.data, "begriffe.txt")
        # (crash point, bytes) of each whole contents of begriffe.txt.
        self.versions = [(0, bytes(self.nodes[self._lookup(self.data_path)[2]].data))]

    # The tree before the run, as nodes.
    def _scan(self, path):
        by_inode = {}

        def walk(p):
            st = os.lstat(p)
            if stat.S_ISDIR(st.st_mode):
                node = self._new(Node("dir", mode=stat.S_IMODE(st.st_mode), uid=st.st_uid, gid=st.st_gid))
                for name in sorted(os.listdir(p)):
                    self.nodes[node].entries[name] = walk(os.path.join(p, name))
                return node
            if st.st_ino in by_inode:
                return by_inode[st.st_ino]
            with open(p, "rb") as f:
                node = self._new(Node("file", f.read(), stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid))
            by_inode[st.st_ino] = node
            return node
        return walk(path)

    def _new(self, node):
        node.id = len(self.nodes)
        self.nodes.append(node)
        return node.id

    def _snapshot(self):
        return {n.id: (bytes(n.data), dict(n.entries)) for n in self.nodes}

    def _lookup(self, path):
        """(parent dir node id, name, node id or None) for a path below fs/."""
        rel = os.path.relpath(path, self.tree.fs)
        if rel.startswith(".."):
            return None
        parts = [] if rel == "." else rel.split("/")
        if not parts:
            return (None, None, self.root)
        cur = self.root
        for part in parts[:-1]:
            nxt = self.nodes[cur].entries.get(part)
            if nxt is None:
                raise Failure("Pfad ohne Verzeichnis: " + path)
            cur = nxt
        return (cur, parts[-1], self.nodes[cur].entries.get(parts[-1]))

    def _op(self, kind, stream, **kw):
        op = dict(kind=kind, stream=stream, phase=self.phase, **kw)
        self.ops.append(op)
        # begriffe.txt holds whole contents after a rename onto it and after
        # a sync of its file, in the run without a crash.
        data = self._lookup(self.data_path)[2]
        if (kind == "rename" and self.path_of(stream[1], kw["new"]) == self.data_path) or \
                (kind == "sync" and stream == ("f", data)):
            self.versions.append((len(self.ops), bytes(self.nodes[data].data)))
        return op

    def path_of(self, dir_id, name):
        names = {self.root: self.tree.fs}
        stack = [self.root]
        while stack:
            d = stack.pop()
            for n, child in self.nodes[d].entries.items():
                if self.nodes[child].kind == "dir" and child not in names:
                    names[child] = os.path.join(names[d], n)
                    stack.append(child)
        return os.path.join(names.get(dir_id, "?"), name)

    def feed(self, calls, report_path):
        for name, args, result in calls:
            try:
                self._call(name, split_args(args), result, report_path)
            except Failure as e:
                raise Failure("%s(%s) = %s: %s" % (name, args[:200], result[:80], e))

    def _call(self, name, args, result, report_path):
        ok = not result.startswith("-1")
        if name == "write" and args and annotated_path(args[0])[1] == report_path:
            for line in string_arg(args[1]).decode("utf-8").splitlines():
                key, _, value = line.partition(" ")
                if key in ("box", "table", "step"):
                    value = urllib.parse.unquote(value)
                if key == "step":
                    verb = value.split(" ")[0]
                    self.phase = "save" if verb == "save" else "commit"
                self.markers.append((len(self.ops), key, value))
            return
        if not ok:
            return
        handler = getattr(self, "_" + name, None)
        if handler:
            handler(args, result)
        elif self._touches(args):
            raise Failure("nicht nachgebildeter Aufruf")

    def _touches(self, args):
        for a in args:
            kind, p = annotated_path(a)
            if p and self._lookup(p) is not None:
                return True
        return False

    def _fd(self, arg):
        kind, p = annotated_path(arg)
        if kind is None or not kind.isdigit() or not p.startswith(self.tree.fs + "/"):
            return None
        return self.fds.get(int(kind))

    # opening
    def _open(self, args, result):
        self._opened(os.path.normpath(os.path.join(self.tree.data, os.fsdecode(string_arg(args[0])))),
                     args[1], result)

    def _openat(self, args, result):
        self._opened(join_at(args[0], args[1]), args[2], result)

    def _opened(self, path, flags, result):
        found = self._lookup(path)
        if found is None:
            return
        if "O_TMPFILE" in flags:
            raise Failure("O_TMPFILE ist nicht nachgebildet")
        parent, name, node = found
        fd = int(result.split("<")[0])
        if node is None:
            if "O_CREAT" not in flags:
                raise Failure("geöffnet, aber nicht vorhanden: " + path)
            node = self._new(Node("file", uid=self.tree.uid, gid=self.tree.gid))
            self.nodes[parent].entries[name] = node
            self._op("create", ("d", parent), name=name, node=node, exclusive="O_EXCL" in flags)
            self.roles.setdefault(self.path_of(parent, name), "lock" if "O_EXCL" in flags else "other")
        elif "O_TRUNC" in flags and self.nodes[node].kind == "file" and self.nodes[node].data:
            self.nodes[node].data = bytearray()
            self._op("trunc", ("f", node), size=0)
        self.fds[fd] = dict(node=node, pos=0, append="O_APPEND" in flags)

    def _close(self, args, result):
        kind, _ = annotated_path(args[0])
        if kind and kind.isdigit():
            self.fds.pop(int(kind), None)

    def _dup(self, args, result):
        f = self._fd(args[0])
        if f:
            self.fds[int(result.split("<")[0])] = f

    _dup2 = _dup3 = _dup

    def _fcntl(self, args, result):
        if "F_DUPFD" in args[1]:
            self._dup(args, result)

    # data
    def _write(self, args, result):
        f = self._fd(args[0])
        if not f:
            return
        data = string_arg(args[1])
        written = int(result.split()[0])
        data = data[:written]
        node = self.nodes[f["node"]]
        offset = len(node.data) if f["append"] else f["pos"]
        apply_write(node.data, offset, data)
        self._op("write", ("f", f["node"]), offset=offset, data=data)
        f["pos"] = offset + len(data)

    def _pwrite64(self, args, result):
        f = self._fd(args[0])
        if not f:
            return
        data = string_arg(args[1])[:int(result.split()[0])]
        offset = int(args[3])
        apply_write(self.nodes[f["node"]].data, offset, data)
        self._op("write", ("f", f["node"]), offset=offset, data=data)


    def _lseek(self, args, result):
        f = self._fd(args[0])
        if f:
            f["pos"] = int(result.split()[0])

    def _ftruncate(self, args, result):
        f = self._fd(args[0])
        if not f:
            return
        size = int(args[1])
        node = self.nodes[f["node"]]
        del node.data[size:]
        node.data.extend(b"\0" * (size - len(node.data)))
        self._op("trunc", ("f", f["node"]), size=size)

    def _fsync(self, args, result):
        f = self._fd(args[0])
        if not f:
            return
        node = f["node"]
        kind = "d" if self.nodes[node].kind == "dir" else "f"
        self._op("sync", (kind, node))

    _fdatasync = _fsync

    # names
    def _rename(self, args, result):
        self._renamed(os.path.join(self.tree.data, os.fsdecode(string_arg(args[0]))),
                      os.path.join(self.tree.data, os.fsdecode(string_arg(args[1]))))

    def _renameat(self, args, result):
        if len(args) > 4 and "RENAME_EXCHANGE" in args[4]:
            raise Failure("RENAME_EXCHANGE ist nicht nachgebildet")
        self._renamed(join_at(args[0], args[1]), join_at(args[2], args[3]))

    _renameat2 = _renameat

    def _renamed(self, src, dst):
        a, b = self._lookup(os.path.normpath(src)), self._lookup(os.path.normpath(dst))
        if a is None and b is None:
            return
        if a is None or b is None or a[0] != b[0]:
            raise Failure("Umbenennen über Verzeichnisgrenzen")
        parent, old, node = a
        new = b[1]
        entries = self.nodes[parent].entries
        entries[new] = entries.pop(old)
        self._op("rename", ("d", parent), old=old, new=new)
        src_path, dst_path = self.path_of(parent, old), self.path_of(parent, new)
        self.roles[src_path] = "temp"
        if dst_path != self.data_path:
            self.roles[dst_path] = {"commit": "copy", "save": "backup"}.get(self.phase, "other")
        self.renamed_into.setdefault(dst_path, []).append(bytes(self.nodes[node].data))

    def _unlink(self, args, result):
        self._unlinked(os.path.join(self.tree.data, os.fsdecode(string_arg(args[0]))))

    def _unlinkat(self, args, result):
        path = join_at(args[0], args[1])
        if "AT_REMOVEDIR" in args[2]:
            self._unlinked(path, "rmdir")
        else:
            self._unlinked(path)

    def _rmdir(self, args, result):
        self._unlinked(os.path.join(self.tree.data, os.fsdecode(string_arg(args[0]))), "rmdir")

    def _unlinked(self, path, kind="unlink"):
        found = self._lookup(os.path.normpath(path))
        if found is None:
            return
        parent, name, _ = found
        del self.nodes[parent].entries[name]
        self._op(kind, ("d", parent), name=name)

    def _mkdir(self, args, result):
        self._made(os.path.join(self.tree.data, os.fsdecode(string_arg(args[0]))))

    def _mkdirat(self, args, result):
        self._made(join_at(args[0], args[1]))

    def _made(self, path):
        found = self._lookup(os.path.normpath(path))
        if found is None:
            return
        parent, name, _ = found
        node = self._new(Node("dir", mode=0o700, uid=self.tree.uid, gid=self.tree.gid))
        self.nodes[parent].entries[name] = node
        self._op("mkdir", ("d", parent), name=name, node=node)

    def _link(self, args, result):
        self._linked(os.path.join(self.tree.data, os.fsdecode(string_arg(args[0]))),
                     os.path.join(self.tree.data, os.fsdecode(string_arg(args[1]))))

    def _linkat(self, args, result):
        self._linked(join_at(args[0], args[1]), join_at(args[2], args[3]))

    def _linked(self, src, dst):
        a, b = self._lookup(os.path.normpath(src)), self._lookup(os.path.normpath(dst))
        if b is None:
            return
        self.nodes[b[0]].entries[b[1]] = a[2]
        self._op("link", ("d", b[0]), name=b[1], node=a[2])


# -- crash states -----------------------------------------------------------

def apply_write(content, offset, data):
    if len(content) < offset:
        content.extend(b"\0" * (offset - len(content)))
    content[offset:offset + len(data)] = data


def cut_points(length):
    return sorted({c for c in (1, length // 2, length - 1) if 0 < c < length})


def stream_choices(rec, point):
    """Per stream with a choice: the list of (kept ops, cut bytes or None)."""
    streams = {}
    durable = {}
    for index, op in enumerate(rec.ops[:point]):
        s = op["stream"]
        if op["kind"] == "sync":
            durable[s] = len(streams.get(s, []))
        else:
            streams.setdefault(s, []).append(op)
    choices = {}
    for s, ops in streams.items():
        low = durable.get(s, 0)
        options = []
        for k in range(low, len(ops) + 1):
            options.append((k, None))
            if k > low and ops[k - 1]["kind"] == "write":
                options.extend((k, c) for c in cut_points(len(ops[k - 1]["data"])))
        if len(options) > 1:
            choices[s] = (ops, options)
    return streams, choices


def combinations(choices):
    keys = list(choices)
    sizes = [len(choices[k][1]) for k in keys]
    total = 1
    for n in sizes:
        total *= n
    if total <= COMBINATION_LIMIT:
        for combo in itertools.product(*(choices[k][1] for k in keys)):
            yield dict(zip(keys, combo))
        return
    for base in ("full", "durable"):
        for k in keys:
            for option in choices[k][1]:
                pick = {}
                for other in keys:
                    opts = choices[other][1]
                    pick[other] = opts[-1] if base == "full" else opts[0]
                # The full prefix is the one without a cut.
                if base == "full":
                    pick.update({o: (len(choices[o][0]), None) for o in keys})
                pick[k] = option
                yield pick


def build_state(rec, streams, pick):
    """The tree a crash leaves: {path: ("dir", mode, uid, gid) or
    ("file", bytes, inode group, mode, uid, gid)}."""
    kept = {}
    for s, ops in streams.items():
        k, cut = pick.get(s, (len(ops), None))
        kept[s] = (ops[:k], cut)
    data = {}
    entries = {}
    for node in rec.nodes:
        base_data, base_entries = rec.initial.get(node.id, (b"", {}))
        if node.kind == "file":
            content = bytearray(base_data)
            ops, cut = kept.get(("f", node.id), ([], None))
            for i, op in enumerate(ops):
                if op["kind"] == "write":
                    chunk = op["data"]
                    if cut is not None and i == len(ops) - 1:
                        chunk = chunk[:cut]
                    apply_write(content, op["offset"], chunk)
                elif op["kind"] == "trunc":
                    del content[op["size"]:]
                    content.extend(b"\0" * (op["size"] - len(content)))
            data[node.id] = bytes(content)
        else:
            names = dict(base_entries)
            for op in kept.get(("d", node.id), ([], None))[0]:
                if op["kind"] in ("create", "mkdir", "link"):
                    names[op["name"]] = op["node"]
                elif op["kind"] in ("unlink", "rmdir"):
                    names.pop(op["name"], None)
                elif op["kind"] == "rename":
                    if op["old"] in names:
                        names[op["new"]] = names.pop(op["old"])
            entries[node.id] = names
    state = {}

    def walk(node_id, path):
        for name, child in sorted(entries[node_id].items()):
            p = os.path.join(path, name)
            n = rec.nodes[child]
            if n.kind == "dir":
                state[p] = ("dir", n.mode, n.uid, n.gid)
                walk(child, p)
            else:
                state[p] = ("file", data[child], child, n.mode, n.uid, n.gid)
    walk(rec.root, "")
    return state


def state_key(state):
    return hashlib.sha256(repr(sorted(state.items())).encode()).hexdigest()


def materialise(tree, rec, state):
    make_writable(tree.fs)
    for name in os.listdir(tree.fs):
        shutil.rmtree(os.path.join(tree.fs, name))
    os.chmod(tree.fs, 0o755)
    made = {}
    for path, entry in sorted(state.items()):
        full = os.path.join(tree.fs, path)
        if entry[0] == "dir":
            os.mkdir(full, 0o700)
            continue
        _, content, inode, mode, uid, gid = entry
        if inode in made:
            os.link(made[inode], full)
            continue
        fd = os.open(full, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.write(fd, content)
        os.close(fd)
        os.chmod(full, mode)
        if os.geteuid() == 0 and uid is not None:
            os.chown(full, uid, gid)
        made[inode] = full
    # Directories last: one may take no new file.
    for path, entry in sorted(state.items(), reverse=True):
        if entry[0] == "dir":
            full = os.path.join(tree.fs, path)
            if os.geteuid() == 0 and entry[2] is not None:
                os.chown(full, entry[2], entry[3])
            os.chmod(full, entry[1])


# -- checking ---------------------------------------------------------------

class Expectation:
    """What must hold after a crash at one point."""

    def __init__(self, rec, point, tables, versions, durable_data):
        self.point = point
        before = [(i, k, v) for i, k, v in rec.markers if i <= point]
        self.promised = sum(1 for _, k, v in before if k == "box" and is_commit(v))
        self.saved = any(k == "closed" for _, k, _ in before)
        self.tables = tables
        self.whole_tables = set(tables) | rec.initial_tables
        # Old: while a save runs, the contents it replaces; once it has
        # ended the program, the contents that survive every crash here.
        # New: any whole contents since, and the next.
        past = [(i, v) for i, v in versions if i <= point]
        if self.saved:
            oldest = max((n for n, (_, v) in enumerate(past) if v == durable_data), default=len(past) - 1)
        else:
            begun = max([i for i, k, v in before if k == "step" and v == "save"], default=0)
            oldest = max(n for n, (i, _) in enumerate(past) if i <= begun)
        later = [v for i, v in versions if i > point]
        self.allowed = {v for _, v in past[oldest:]} | ({later[0]} if later else set())


def is_commit(text):
    return text.endswith(" wurde übernommen!") or text.endswith(" wurde gelöscht!")


def start_on(tree, rec, state, restore):
    materialise(tree, rec, state)
    proc, lines = run_driver(tree, restore, "")
    events = parse_report(lines)
    try:
        with open(rec.data_path, "rb") as f:
            data = f.read()
    except OSError:
        data = None
    table = None
    started = False
    for key, value in events:
        if key == "started":
            started = True
        elif key == "table" and started and table is None:
            table = parse_table(value)
    boxes = [v for k, v in events if k == "box"]
    return dict(boxes=boxes, started=started, table=table, data=data, code=proc.returncode,
                output=proc.stdout.decode("utf-8", "replace"))


def violations(exp, state, outcomes, rec, tree):
    found = []
    for path, entry in state.items():
        full = os.path.join(tree.fs, path)
        if entry[0] == "file" and full in rec.renamed_into:
            wholes = rec.renamed_into[full] + [initial_content(rec, path)]
            if entry[1] not in wholes:
                found.append("%s (%s) ist nicht ganz: %d Bytes" % (path, rec.roles.get(full, "?"), len(entry[1])))
    for answer, out in outcomes.items():
        if not out["started"] or any("bereits in einem anderen" in b or "sonstiger Fehler" in b for b in out["boxes"]):
            found.append("%s: Start verweigert: %s" % (answer, " | ".join(out["boxes"]) or out["output"][-300:]))
            continue
        if out["data"] not in exp.allowed:
            found.append("%s: begriffe.txt weder alt noch neu (%s Bytes)" %
                         (answer, "fehlt," if out["data"] is None else len(out["data"])))
        if answer == "ja" and out["table"] not in exp.whole_tables:
            found.append("ja: die Kopie ist keine ganze Tabelle (%d Sätze)" % len(out["table"] or ()))
    # Whatever the question, one answer gives back every committed record.
    started = {a: out for a, out in outcomes.items() if out["started"]}
    kept = [a for a, out in started.items() if out["table"] in exp.tables[exp.promised:]]
    if started and not kept:
        found.append("übernommene Sätze verloren (%s; zugesagt Tabelle %d)" % (
            ", ".join("%s: %d Sätze" % (a, len(o["table"] or ())) for a, o in started.items()), exp.promised))
    return found


def initial_content(rec, path):
    cur = rec.root
    for part in path.split("/"):
        cur = rec.initial[cur][1].get(part)
        if cur is None:
            return None
    return rec.initial[cur][0]


# -- one sequence -----------------------------------------------------------

def prepare(tree, seq, shim):
    path = os.path.join(tree.data, "begriffe.txt")
    with open(path, "wb") as f:
        f.write(table_bytes(START))
    os.chmod(path, 0o644)
    if tree.drop:
        os.chown(path, tree.uid, tree.gid)
    if seq.get("link"):
        os.link(path, os.path.join(tree.other, "verweis.txt"))
    before = seq.get("before")
    if before:
        proc, lines = run_driver(tree, "ja", before["steps"], fault=before.get("fault"), shim=shim)
        if proc.returncode in (0, 1) or any(line.startswith("closed") for line in lines):
            raise Failure("der Lauf davor wurde nicht abgebrochen: %s\n%s" %
                          (lines, proc.stdout.decode("utf-8", "replace")[-2000:]))
    if seq.get("closed"):
        os.chmod(tree.data, 0o555)


def check_sequence(name, args):
    seq = SEQUENCES[name]
    tree = Tree(seq, args.driver)
    try:
        prepare(tree, seq, args.shim)
        rec = Recording(tree)
        trace = os.path.join(tree.reports, "aufruf.txt")
        prefix = [args.strace, "-f", "-qq", "-y", "-xx", "-s", "1048576", "-e", "trace=" + TRACED, "-o", trace]
        env, report = tree.env(seq.get("restore", "ja"), seq["steps"])
        proc = subprocess.run(prefix + tree.command(), cwd=tree.data, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=RUN_TIMEOUT)
        rec.feed(strace_calls(trace), report)
        if not any(k == "closed" and v == "0" for _, k, v in rec.markers):
            raise Failure("der aufgezeichnete Lauf endete nicht ordentlich: %s\n%s" %
                          (rec.markers, proc.stdout.decode("utf-8", "replace")[-2000:]))
        if args.verbose:
            dump(rec)
        tables = [parse_table(v) for _, k, v in rec.markers if k == "table"]
        versions = rec.versions
        data_rel = os.path.relpath(rec.data_path, tree.fs)

        states = {}
        combos = 0
        points = len(rec.ops) + 1
        for point in range(points):
            streams, choices = stream_choices(rec, point)
            durable = build_state(rec, streams, {s: options[0] for s, (_, options) in choices.items()})
            exp = Expectation(rec, point, tables, versions, durable.get(data_rel, (None, None))[1])
            for pick in combinations(choices):
                combos += 1
                state = build_state(rec, streams, pick)
                key = state_key(state)
                entry = states.setdefault(key, dict(state=state, points=[]))
                entry["points"].append(exp)

        violating = 0
        shown = 0
        for key, entry in states.items():
            outcomes = {"ja": start_on(tree, rec, entry["state"], "ja")}
            if any("wiederhergestellt" in b for b in outcomes["ja"]["boxes"]):
                outcomes["nein"] = start_on(tree, rec, entry["state"], "nein")
            else:
                outcomes = {"ohne Frage": outcomes["ja"]}
            problems = []
            for exp in entry["points"]:
                for p in violations(exp, entry["state"], outcomes, rec, tree):
                    problems.append("Punkt %d: %s" % (exp.point, p))
            if problems:
                violating += 1
                if shown < 8:
                    shown += 1
                    sys.stderr.write("verletzt: %s\n  %s\n  Zustand: %s\n" % (
                        name, "\n  ".join(sorted(set(problems))[:6]), describe(entry["state"])))
        print("| %s | %d | %d | %d | %d |" % (seq["doc"], points, combos, len(states), violating))
        print("Dateien nach ihrer Rolle: " + ", ".join(
            "%s: %s" % (os.path.relpath(p, tree.fs), r) for p, r in sorted(rec.roles.items())))
        return violating == 0
    finally:
        tree.close()


def dump(rec):
    markers = {}
    for i, k, v in rec.markers:
        markers.setdefault(i, []).append("%s %s" % (k, v[:60]))
    for index in range(len(rec.ops) + 1):
        for m in markers.get(index, []):
            sys.stderr.write("        -- %s\n" % m)
        if index < len(rec.ops):
            op = dict(rec.ops[index])
            kind, stream = op.pop("kind"), op.pop("stream")
            if "data" in op:
                op["data"] = "%d Bytes" % len(op["data"])
            sys.stderr.write("%4d  %-7s %s%d %s\n" % (index, kind, stream[0], stream[1], op))


def describe(state):
    parts = []
    for path, entry in sorted(state.items()):
        if entry[0] == "file":
            parts.append("%s=%dB" % (path, len(entry[1])))
    return ", ".join(parts)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--shim", required=True)
    parser.add_argument("--strace", default="strace")
    parser.add_argument("--verbose", action="store_true", help="the recorded operations on stderr")
    parser.add_argument("sequence", choices=sorted(SEQUENCES))
    args = parser.parse_args()
    args.driver, args.shim = os.path.abspath(args.driver), os.path.abspath(args.shim)
    print("| Ablauf | Absturzpunkte | Zustände | davon verschiedene Bäume | verletzend |")
    print("|---|---|---|---|---|")
    try:
        ok = check_sequence(args.sequence, args)
    except Failure as e:
        sys.stderr.write("Fehler: %s\n" % e)
        return 2
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
