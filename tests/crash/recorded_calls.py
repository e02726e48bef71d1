# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The file-system calls of one run, recorded by strace -f -y -xx, as
operations on streams: each file's data and each directory's names, over a
model of the tree that knows every fd and name as the node it reaches.
Calls on anything outside the tree are left out; a call on the tree that
the model does not know fails the recording, so that a new way of writing
is never passed over in silence."""

import os
import re
import stat
import urllib.parse

TRACED = ("open,openat,openat2,creat,write,pwrite64,writev,pwritev,pwritev2,lseek,ftruncate,truncate,"
          "fsync,fdatasync,sync_file_range,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir,"
          "link,linkat,symlink,symlinkat,close,dup,dup2,dup3,fcntl,copy_file_range,sendfile,fallocate,fchmod,fchown")


class Failure(Exception):
    pass


def parse_table_bytes(data):
    fields = [line[1:-1].decode("cp1252").rstrip() for line in bytes(data).split(b"\r\n") if line]
    return tuple(zip(fields[0::2], fields[1::2]))


def apply_write(content, offset, data):
    if len(content) < offset:
        content.extend(b"\0" * (offset - len(content)))
    content[offset:offset + len(data)] = data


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
        raise Failure("not a string: " + arg[:80])
    if m.group(2):
        raise Failure("strace cut a string short")
    return unhex(m.group(1))


def join_at(dirarg, patharg):
    path = os.fsdecode(string_arg(patharg))
    if path.startswith("/"):
        return os.path.normpath(path)
    _, base = annotated_path(dirarg)
    if base is None:
        raise Failure("directory without a path: " + dirarg[:80])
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
        self.initial_mode, self.initial_uid, self.initial_gid = mode, uid, gid
        # Where the run never changes the file's bytes: its place among the
        # files that were there, in the order of their times (Recording).
        self.untouched_change = -1


class Recording:
    """The calls of one run as operations on streams, replayed on a model of
    the tree so that every fd and name is known as the node it reaches."""

    def __init__(self, tree):
        self.tree = tree
        self.nodes = []
        self.root = self._scan(tree.fs)
        self.initial = self._snapshot()
        # Tables in files that a run before left, offered by the start.
        data = self._lookup(os.path.join(tree.data, "begriffe.txt"))[2]
        self.initial_tables = {parse_table_bytes(n.data) for n in self.nodes if n.kind == "file" and n.id != data
                               and n.data.startswith(b'"')}
        self.ops = []        # dicts: kind, stream, ...; barriers are ops too
        self.markers = []    # (crash point index, key, value)
        self.fds = {}
        self.renamed_into = {}   # name path -> list of contents whole at a rename
        self.renamed_nodes = set()
        self.rename_target = {}
        self.phase = "start"
        self.roles = {}
        self.data_path = os.path.join(tree.data, "begriffe.txt")
        # (crash point, bytes) of each whole contents of begriffe.txt; None
        # for no file.
        data = self._lookup(self.data_path)[2]
        self.initial_data = None if data is None else bytes(self.nodes[data].data)
        self.versions = [(0, self.initial_data)]
        # Crash points inside another program's write: (from, to).
        self.foreign = []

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
            self.nodes[node].initial_mtime = st.st_mtime_ns
            by_inode[st.st_ino] = node
            return node
        root = walk(path)
        # The files that were there keep their order in time, before every
        # change of the run: the newest has -1, the one before it -2 …, so
        # that of two copies a run left the newer stays the newer.
        files = sorted((n for n in self.nodes if n.kind == "file"), key=lambda n: n.initial_mtime, reverse=True)
        for rank, n in enumerate(files):
            n.untouched_change = -1 - rank
        return root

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
                raise Failure("path below an unknown directory: " + path)
            cur = nxt
        return (cur, parts[-1], self.nodes[cur].entries.get(parts[-1]))

    def _op(self, kind, stream, **kw):
        op = dict(kind=kind, stream=stream, phase=self.phase, index=len(self.ops), **kw)
        self.ops.append(op)
        # begriffe.txt holds whole contents after a rename onto it and after
        # a sync of its file, in the run without a crash.
        data = self._lookup(self.data_path)[2]
        # What the start rewrites (a rewrite in place cut short, put back)
        # was not whole before.
        if kind in ("write", "trunc") and stream == ("f", data) and self.phase == "start" and self.versions[:1] == [(0, self.initial_data)]:
            self.versions.pop(0)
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
                    if self.phase == "foreign":
                        self.foreign[-1] = (self.foreign[-1][0], len(self.ops))
                    if verb == "foreign":
                        self.foreign.append((len(self.ops), None))
                    self.phase = {"save": "save", "foreign": "foreign"}.get(verb, "commit")
                self.markers.append((len(self.ops), key, value))
            return
        if not ok:
            return
        handler = getattr(self, "_" + name, None)
        if handler:
            handler(args, result)
        elif self._touches(args):
            raise Failure("call not modelled")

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
                     args[1], result, args[2] if len(args) > 2 else None)

    def _openat(self, args, result):
        self._opened(join_at(args[0], args[1]), args[2], result, args[3] if len(args) > 3 else None)

    def _creation_mode(self, arg):
        # The mode a new file gets: the call's, less the umask that the
        # run has (the driver's environment keeps the default 022).
        return (int(arg, 8) if arg else 0o600) & ~0o022

    def _opened(self, path, flags, result, args_mode=None):
        found = self._lookup(path)
        if found is None:
            return
        if "O_TMPFILE" in flags:
            raise Failure("O_TMPFILE is not modelled")
        parent, name, node = found
        fd = int(result.split("<")[0])
        if node is None:
            if "O_CREAT" not in flags:
                raise Failure("opened but not there: " + path)
            node = self._new(Node("file", mode=self._creation_mode(args_mode), uid=self.tree.uid,
                                  gid=self.tree.gid))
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
        offset = len(self.nodes[f["node"]].data) if f["append"] else f["pos"]
        self._written(f["node"], offset, data)
        f["pos"] = offset + len(data)

    def _written(self, node_id, offset, data):
        # Where the write changes what the file held: a cut there leaves
        # the file neither old nor new.
        before = bytes(self.nodes[node_id].data[offset:offset + len(data)])
        changed = [i for i, b in enumerate(data) if i >= len(before) or before[i] != b]
        apply_write(self.nodes[node_id].data, offset, data)
        self._op("write", ("f", node_id), offset=offset, data=data,
                 changed=(changed[0], changed[-1]) if changed else None)

    def _pwrite64(self, args, result):
        f = self._fd(args[0])
        if not f:
            return
        data = string_arg(args[1])[:int(result.split()[0])]
        self._written(f["node"], int(args[3]), data)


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

    def _fsync(self, args, result, data_only=False):
        f = self._fd(args[0])
        if not f:
            return
        node = f["node"]
        call = "fdatasync" if data_only else "fsync"
        if self.nodes[node].kind == "dir":
            self._op("sync", ("d", node), call=call)
        else:
            # fdatasync makes the bytes and the size durable, not the owner,
            # group and mode.
            self._op("sync", ("f", node), call=call, also=[] if data_only else [("m", node)])

    def _fdatasync(self, args, result):
        self._fsync(args, result, data_only=True)

    # metadata
    def _fchmod(self, args, result):
        f = self._fd(args[0])
        if f and self.nodes[f["node"]].kind == "file":
            mode = int(args[1], 8) & 0o7777
            self.nodes[f["node"]].mode = mode
            self._op("meta", ("m", f["node"]), meta=(mode, None, None))

    def _fchown(self, args, result):
        f = self._fd(args[0])
        if f and self.nodes[f["node"]].kind == "file":
            uid, gid = (None if int(a) in (-1, 4294967295) else int(a) for a in args[1:3])
            node = self.nodes[f["node"]]
            node.uid = node.uid if uid is None else uid
            node.gid = node.gid if gid is None else gid
            self._op("meta", ("m", f["node"]), meta=(None, uid, gid))

    # names
    def _rename(self, args, result):
        self._renamed(os.path.join(self.tree.data, os.fsdecode(string_arg(args[0]))),
                      os.path.join(self.tree.data, os.fsdecode(string_arg(args[1]))))

    def _renameat(self, args, result):
        if len(args) > 4 and "RENAME_EXCHANGE" in args[4]:
            raise Failure("RENAME_EXCHANGE is not modelled")
        self._renamed(join_at(args[0], args[1]), join_at(args[2], args[3]))

    _renameat2 = _renameat

    def _renamed(self, src, dst):
        a, b = self._lookup(os.path.normpath(src)), self._lookup(os.path.normpath(dst))
        if a is None and b is None:
            return
        if a is None or b is None or a[0] != b[0]:
            raise Failure("rename across directories")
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
        self.renamed_nodes.add(node)
        self.rename_target[node] = new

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
