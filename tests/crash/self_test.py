# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The power-cut check's self-test: each sync of the program dropped in
turn must make some sequence fail, or the sync is one that the check shows
needless (NEEDLESS below, with the reason, which the code says where the
sync stands).

For every sequence of crash_states.py the recorded run is made once to list
its syncs (of the program's, not the other program's in the foreign
steps), then once per sync with the fault shim turning that one call into a
no-op, and the check runs on that recording until its first violating tree.
A sync is named by what it makes durable and the phase of the run (start,
commit, save), so that the same code met in several sequences is one row.
Prints the table: each sync, the sequences whose check fails without it,
and those where it passes. Exits 1 when a sync that is not listed as
needless fails no sequence.

Usage: self_test.py --driver crash_run --shim fault_shim.so [--strace strace]
       [--jobs N] [--disk ordered|weak|both] [SEQUENCE ...]
"""

import argparse
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True

from crash_states import SEQUENCES

HERE = os.path.dirname(os.path.abspath(__file__))

# Syncs that no state of the model needs, and why; the same reason stands
# where the sync is made.
NEEDLESS = {
    "the directory after a rename to .neu":
        "its .alt is renamed into the same directory next and that rename is synced; a directory's entries "
        "are kept in order, and a .neu without its .alt is removed unread",
    "the directory after a rename to the copy put aside":
        "a damaged copy that comes back is offered again, found damaged and put aside again",
    "the directory after removing .alt":
        "its .neu is removed next in the same directory and that removal is synced; a directory's entries "
        "are kept in order, and an .alt that came back with its .neu meets a file it can settle",
    "the directory after removing .neu":
        "a pair that comes back meets the whole new contents (or the old ones put back) and is removed again",
    "the directory after removing the copy":
        "a copy that comes back holds what was saved, or a table that the restore question offers again",
    "the directory after removing the lock":
        "a lock file that comes back is stale and taken over",
    "the directory after removing a temporary":
        "a temporary that comes back is removed by the next start",
}


def crash_states(args, extra, sequence):
    cmd = [sys.executable, os.path.join(HERE, "crash_states.py"), "--driver", args.driver, "--shim", args.shim,
           "--strace", args.strace, "--disk", args.disk] + extra + [sequence]
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--shim", required=True)
    parser.add_argument("--strace", default="strace")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--disk", choices=("ordered", "weak", "both"), default="ordered")
    parser.add_argument("sequences", nargs="*", default=sorted(SEQUENCES))
    args = parser.parse_args()
    args.driver, args.shim = os.path.abspath(args.driver), os.path.abspath(args.shim)

    runs = []
    skipped = []
    for sequence in args.sequences:
        listed = crash_states(args, ["--list-syncs"], sequence)
        if listed.returncode == 77:
            skipped.append(sequence)
            continue
        if listed.returncode != 0:
            sys.stderr.write("%s: the syncs could not be listed\n%s" % (sequence, listed.stderr[-2000:]))
            return 2
        for line in listed.stdout.splitlines():
            if line.startswith("sync "):
                n, call, phase, label = line[5:].split("\t")
                if phase != "foreign":
                    runs.append((sequence, int(n), "%s of %s (%s)" % (call, label, phase), label))

    def dropped(run):
        sequence, n, _, _ = run
        return crash_states(args, ["--first", "--skip-sync", str(n)], sequence).returncode

    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(dropped, runs))

    rows = {}
    for (sequence, n, site, label), code in zip(runs, results):
        if code not in (0, 1):
            sys.stderr.write("%s without sync %d: the check could not run (%d)\n" % (sequence, n, code))
            return 2
        row = rows.setdefault(site, dict(label=label, caught=[], passed=[]))
        (row["caught"] if code == 1 else row["passed"]).append(sequence)

    print("| sync | sequences that fail without it | sequences that pass without it |")
    print("|---|---|---|")
    unexplained = []
    for site, row in sorted(rows.items()):
        caught = ", ".join(sorted(set(row["caught"]))) or "none: " + NEEDLESS.get(row["label"], "NOT EXPLAINED")
        print("| %s | %s | %s |" % (site, caught, ", ".join(sorted(set(row["passed"]))) or "-"))
        if not row["caught"] and row["label"] not in NEEDLESS:
            unexplained.append(site)
    for sequence in skipped:
        print("skipped %s: it needs root" % sequence)
    if unexplained:
        sys.stderr.write("syncs that no sequence needs and no reason explains: %s\n" % "; ".join(unexplained))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
