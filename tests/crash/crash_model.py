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
# The weak disk's sector, scaled down to the test's files of a few hundred
# bytes so that one write spans several; every subset of up to
# ALL_SUBSETS_UP_TO sectors is tried, beyond that a bounded family.
SECTOR = 64
ALL_SUBSETS_UP_TO = 4


TIME_BASE = 1_700_000_000 * 10 ** 9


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


def sector_subsets(count):
    """The sets of a write's sectors that a weak disk may keep."""
    if count <= ALL_SUBSETS_UP_TO:
        return [frozenset(i for i in range(count) if mask >> i & 1) for mask in range(1, 2 ** count - 1)]
    every = set(range(count))
    family = set()
    for i in range(count):
        family |= {frozenset({i}), frozenset(every - {i}), frozenset(range(i)), frozenset(range(i, count))}
    family |= {frozenset(range(0, count, 2)), frozenset(range(1, count, 2))}
    return sorted((f for f in family if f and f != every), key=sorted)


def partial_writes(ops, index, weak):
    """The ways the write ops[index] may be kept in part: ("cut", bytes)
    on the ordered disk; on the weak one ("sectors", kept sectors, size)
    too, size telling where a write past the file's end leaves the end:
    "size" (the new size came first: zeros where sectors are missing),
    "bytes" (at the last kept sector), "old" (the old end: nothing past it
    kept)."""
    op = ops[index]
    parts = [("cut", c) for c in cut_points(op)]
    if not weak:
        return parts
    first = op["offset"] // SECTOR
    last = (op["offset"] + len(op["data"]) - 1) // SECTOR
    for kept in sector_subsets(last - first + 1):
        for size in ("size", "bytes", "old"):
            parts.append(("sectors", frozenset(first + i for i in kept), size))
    return parts


def stream_choices(rec, point, weak=False, varied=None):
    """Per stream with a choice: the list of (kept ops, options), an option
    being (ops kept, None or (index of the write kept in part, how)). The
    ordered disk keeps in part only the last kept write; the weak one any
    write since the last sync, those after it whole (a size made durable
    before the bytes of the write before it), but only in the files named
    by varied: a file that the run renames into place is synced before the
    rename, and its states before differ only in a temporary's bytes that
    the start removes unread."""
    streams = {}
    durable = {}
    for index, op in enumerate(rec.ops[:point]):
        s = op["stream"]
        if op["kind"] == "sync":
            for synced in [s] + op.get("also", []):
                durable[synced] = len(streams.get(synced, []))
        else:
            streams.setdefault(s, []).append(op)
    choices = {}
    for s, ops in streams.items():
        low = durable.get(s, 0)
        options = []
        for k in range(low, len(ops) + 1):
            options.append((k, None))
            weak_here = weak and s[0] == "f" and (varied is None or s[1] in varied)
            for j in range(low if weak_here else k - 1, k):
                if j >= low and ops[j]["kind"] == "write":
                    options.extend((k, (j, how)) for how in partial_writes(ops, j, weak_here))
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
    ("file", bytes, inode group, mode, uid, gid, index of the last kept
    change of its bytes, or below 0 for one that was there, by its time)}."""
    kept = {}
    for s, ops in streams.items():
        k, partial = pick.get(s, (len(ops), None))
        kept[s] = (ops[:k], partial)
    data = {}
    metas = {}
    changed = {}
    entries = {}
    for node in rec.nodes:
        base_data, base_entries = rec.initial.get(node.id, (b"", {}))
        if node.kind == "file":
            content = bytearray(base_data)
            ops, partial = kept.get(("f", node.id), ([], None))
            meta = (node.initial_mode, node.initial_uid, node.initial_gid)
            changed[node.id] = max((op["index"] for op in ops), default=node.untouched_change)
            for i, op in enumerate(ops):
                if op["kind"] == "write":
                    if partial is not None and i == partial[0]:
                        apply_partial(content, op, partial[1])
                    else:
                        apply_write(content, op["offset"], op["data"])
                elif op["kind"] == "trunc":
                    del content[op["size"]:]
                    content.extend(b"\0" * (op["size"] - len(content)))
            for op in kept.get(("m", node.id), ([], None))[0]:
                meta = tuple(old if new is None else new for old, new in zip(meta, op["meta"]))
            data[node.id] = bytes(content)
            metas[node.id] = meta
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
                state[p] = ("file", data[child], child) + metas[child] + (changed[child],)
    walk(rec.root, "")
    return state


def apply_partial(content, op, how):
    offset, chunk = op["offset"], op["data"]
    if how[0] == "cut":
        apply_write(content, offset, chunk[:how[1]])
        return
    _, sectors, size = how
    end = offset + len(chunk)
    old_end = len(content)
    kept_end = max((min(end, (s + 1) * SECTOR) for s in sectors), default=old_end)
    new_end = max(old_end, {"size": end, "bytes": kept_end, "old": old_end}[size])
    if new_end > old_end:
        content.extend(b"\0" * (new_end - old_end))
    for s in sectors:
        lo, hi = max(offset, s * SECTOR), min(end, (s + 1) * SECTOR, new_end)
        if lo < hi:
            content[lo:hi] = chunk[lo - offset:hi - offset]


def state_key(state):
    return hashlib.sha256(repr(sorted(state.items())).encode()).hexdigest()


def materialise(tree, rec, state):
    make_writable(tree.fs)
    for name in os.listdir(tree.fs):
        full = os.path.join(tree.fs, name)
        if os.path.isdir(full) and not os.path.islink(full):
            shutil.rmtree(full)
        else:
            os.unlink(full)
    os.chmod(tree.fs, 0o755)
    made = {}
    for path, entry in sorted(state.items()):
        full = os.path.join(tree.fs, path)
        if entry[0] == "dir":
            os.mkdir(full, 0o700)
            continue
        _, content, inode, mode, uid, gid, changed = entry
        if inode in made:
            os.link(made[inode], full)
            continue
        fd = os.open(full, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
        os.write(fd, content)
        os.close(fd)
        os.chmod(full, mode)
        if os.geteuid() == 0 and uid is not None:
            os.chown(full, uid, gid)
        # The time of the last change as the order of the recorded calls
        # gives it: the newer of two copies is the one written later.
        os.utime(full, ns=(TIME_BASE + (changed + 1) * 10 ** 9,) * 2)
        made[inode] = full
    # Directories last: one may take no new file.
    for path, entry in sorted(state.items(), reverse=True):
        if entry[0] == "dir":
            full = os.path.join(tree.fs, path)
            if os.geteuid() == 0 and entry[2] is not None:
                os.chown(full, entry[2], entry[3])
            os.chmod(full, entry[1])
