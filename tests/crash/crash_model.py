# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The states a power cut can leave, from a recording (see crash_states.py
for the model and its bounds), and the real tree for each."""

import hashlib
import itertools
import os
import shutil

from recorded_calls import apply_write

COMBINATION_LIMIT = 256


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


def cut_points(op):
    """Where a write may be cut: after 1 byte, half, all but one, and just
    inside the bytes it changes (after the first changed byte, before the
    last), so that a write that changes only a part is cut there too."""
    length = len(op["data"])
    points = {1, length // 2, length - 1}
    if op.get("changed"):
        first, last = op["changed"]
        points |= {first + 1, last}
    return sorted(c for c in points if 0 < c < length)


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
                options.extend((k, c) for c in cut_points(ops[k - 1]))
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
        fd = os.open(full, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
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
