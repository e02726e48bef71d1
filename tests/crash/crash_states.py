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
- a file's data operations (writes, truncations) form one stream; its
  owner, group and mode (fchown, fchmod) another; a directory's name
  operations (create, mkdir, rename, link, unlink) another;
- fsync of a file or directory makes its own streams durable up to that
  call, and nothing else; fdatasync makes a file's data durable, not its
  owner, group and mode;
- a new directory exists only while its parent's stream keeps its mkdir: it
  needs its parent's fsync as well as its own;
- after a crash each stream keeps some prefix of its operations at least as
  long as its durable part, independently of all other streams;
- the last kept write of a file may be cut: after 1 byte, half its length,
  one byte short, and just inside the bytes it changes in the file (after
  the first changed byte, before the last); a cut at 0 bytes is the shorter
  prefix;
- a rename is atomic: it is kept whole or not at all;
- a file's time of last change is the moment of its last kept change of
  bytes, so that of two copies the later one is the newer.
That is the ordered disk (--disk ordered). The weak disk (--disk weak)
keeps in part also: any write of a file since its last sync, those after
it in the stream whole (a truncation made durable before the write ahead
of it); of that write any subset of its sectors (crash_model.SECTOR, 64
bytes, scaled down to the test's small files so that a write spans
several), with the file's end where a write past it leaves it: the new
size first (zeros where sectors are missing), at the last kept sector, or
the old end. Both disks run in one test; a tree that both give is started
once.
A crash point is the moment after each recorded call (and before the
first); every point is tried. The states of a point are the combinations of
every stream's possible prefixes. Bounds: a cut write is cut at the five
places above only; on the weak disk, a write of more than four sectors
keeps every single sector, all but one, every prefix and suffix and every
other sector, not every subset, and only files that the run never renames
into place are varied so (the others are synced before their rename, and
their states before it differ only in a temporary's bytes that the start
removes unread); and where a point has more combinations than
crash_model.COMBINATION_LIMIT (256), each stream is varied alone while all
others stay at their full prefix, and again while they stay at their
durable one (with the program's syncs no sequence below comes near it: a
point has a few dozen combinations at most). States that give the same tree are started once and
checked against every point that leads to them.

Checks on every state, after the real start (with Ja and, where the
question comes, again with Nein):
- no start is refused (no "bereits ... geöffnet", no "sonstiger Fehler", the
  window comes up);
- begriffe.txt holds whole contents, byte for byte, whatever the start did
  to it: while a save runs, the contents it replaces, any whole contents
  since or the next; once the save has ended the program, the contents that
  no crash there can undo or later ones; inside another program's own
  write (a foreign step) the file is that program's, and a start that finds
  it torn is no fault of this one;
- begriffe.txt keeps its mode, owner and group (those the recorded run
  leaves it with);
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
       [--strace strace] [--disk ordered|weak|both] [--first]
       [--list-syncs | --skip-sync N] SEQUENCE
Prints per disk the crash points, the states (per point, summed), the
distinct trees among them and how many of those violate a check; exits 1
on a violation, 2 when the run cannot be recorded or modelled, 77 when the
sequence needs root. --list-syncs and --skip-sync N serve the self-test
(self_test.py): the recorded run's syncs, and the check with its Nth sync
dropped by the fault shim.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

# The modules beside this script leave no compiled files in the source tree.
sys.dont_write_bytecode = True

from crash_model import build_state, combinations, make_writable, materialise, state_key, stream_choices
from recorded_calls import TRACED, Failure, Recording, strace_calls

NOBODY = 65534
RUN_TIMEOUT = 60
SKIP = 77


def field(text, width):
    return b'"' + text[:width].ljust(width).encode("cp1252") + b'"\r\n'


def table_bytes(records):
    return b"".join(field(t, 20) + field(e, 50) for t, e in records)


START = [("Apfel", "Kernobst mit Kerngehäuse"), ("Zebra", "gestreiftes Pferd")]

# begriffe.txt holds START before each sequence. The keys: doc, what the
# table prints; before, a run ahead of the recorded one that is killed (its
# steps, the fault shim's settings); link, a second hard link to the file;
# closed, a data directory that takes no new file; ordinary, the program
# runs as nobody when the check runs as root; restore, the recorded run's
# answer to the restore question (yes or no); copies, copies that killed runs
# left (name, records, age in seconds); refresh_ms, how often the holder's
# lock line is written anew (TERMIKA_LOCK_REFRESH_MS); steps, what the
# recorded run does.
SEQUENCES = {
    "new_save": dict(doc="start, commit, change, save by rename (ordinary directory)",
                     steps="add Haus|Gebäude;change Apfel|Baumfrucht;save"),
    "lock_refresh": dict(doc="start, the lock line refreshed in place while the window waits, commit, save",
                         refresh_ms=400, steps="wait 1100;add Haus|Gebäude;wait 500;save"),
    "leftovers": dict(doc="start after a save killed before its rename: leftover temporary, copy and stale lock "
                          "cleaned up, Nein, deletion, commit, save",
                      before=dict(steps="add Kiwi|Beere;save",
                                  fault={"TERMIKA_FAULT_CALL": "rename", "TERMIKA_FAULT_ACTION": "kill-before"}),
                      restore="no", steps="delete Zebra;add Haus|Gebäude;save"),
    "restore": dict(doc="start after a killed run: restore from the copy (Ja), deletion, save",
                    before=dict(steps="add Kiwi|Beere;kill"),
                    restore="yes", steps="delete Apfel;save"),
    "hard_link": dict(doc="rewrite in place: begriffe.txt has a second hard link",
                      link=True, steps="add Haus|Gebäude;change Apfel|Baumfrucht;save"),
    # The run before changes the first record and the last, so that its
    # write killed halfway leaves the file torn: new before the cut, old
    # after it.
    "put_back": dict(doc="start after a rewrite in place killed mid-write (hard link): the old contents "
                         "put back over a torn file, Ja, deletion, save in place",
                     link=True, torn=[("Apfel", "Baumfrucht"), ("Zebra", "Tier mit Streifen")],
                     before=dict(steps="change Apfel|Baumfrucht;change Zebra|Tier mit Streifen;save",
                                 fault={"TERMIKA_FAULT_CALL": "write", "TERMIKA_FAULT_ACTION": "kill-mid",
                                        "TERMIKA_FAULT_MATCH": "/data/begriffe.txt"}),
                     restore="yes", steps="delete Apfel;save"),
    "foreign_directory": dict(doc="rewrite in place as an ordinary user in a directory they may not write",
                              closed=True, ordinary=True, steps="add Haus|Gebäude;change Zebra|Tier mit Streifen;save"),
    "first_save": dict(doc="first save, creating begriffe.txt", no_file=True,
                       steps="add Haus|Gebäude;add Kiwi|Beere;save"),
    "put_aside": dict(doc="a damaged copy put aside (Ja), commit, save", damaged_copy=True,
                      restore="yes", steps="add Haus|Gebäude;save"),
    "overwrite_rename": dict(doc="\"trotzdem überschreiben\" after another program's change (by rename)",
                             foreign=b"replace", steps="add Haus|Gebäude;foreign replace;save"),
    "overwrite_in_place": dict(doc="the same, rewritten in place (hard link, the other program appends)",
                               link=True, foreign=b"append", steps="add Haus|Gebäude;foreign append;save"),
    "group_shared": dict(doc="rewrite in place that keeps owner and group (a group-shared file)",
                         shared=True, ordinary=True, steps="add Haus|Gebäude;change Apfel|Baumfrucht;save"),
    "no_state_directory": dict(doc="rewrite in place where the state directory takes no file (hard link): "
                                   "the copies beside the file",
                               link=True, state="blocked", steps="add Haus|Gebäude;change Apfel|Baumfrucht;save"),
    "deep_state": dict(doc="the state directory three levels deep, made at the first commit",
                       closed=True, ordinary=True, state="deep", steps="add Haus|Gebäude;delete Zebra;save"),
    "copy_in_state_directory": dict(doc="save by rename while the copy lies in the state directory (another "
                                        "group may write the folder; another user's file has the earlier "
                                        "version's copy name beside begriffe.txt)",
                                    planted=True, steps="add Haus|Gebäude;change Zebra|Tier mit Streifen;save"),
    "restore_earlier_name": dict(doc="start with a copy under the earlier version's single name: Ja, commit (the "
                                     "run's own copy, then the old one removed), save",
                                 copies=[(".begriffe.txt.ungespeichert", START + [("Kiwi", "Beere")], 60)],
                                 restore="yes", steps="add Haus|Gebäude;save"),
    "restore_newest_of_two": dict(doc="two killed runs' copies: Ja to the newer, commit (the run's own copy, then "
                                      "the newer removed), save; the older one stays for a later start",
                                  copies=[(".begriffe.txt.ungespeichert.rechner.100.1767000000",
                                           START + [("Kiwi", "Beere")], 120),
                                          (".begriffe.txt.ungespeichert.pc.buero.200.1767000060",
                                           START + [("Igel", "stachlig")], 60)],
                                  restore="yes", steps="delete Zebra;save"),
    "copy_moves": dict(doc="a copy that moves between its places (the directory closed, then open again)",
                       ordinary=True,
                       steps="add Haus|Gebäude;datadir 555;add Kiwi|Beere;datadir 755;change Apfel|Baumfrucht;save"),
}

# The other program's record, appended or written as a file of its own.
FOREIGN = ("Igel", "stachlig")


# -- the tree ---------------------------------------------------------------

class Tree:
    """The test's directories: fs/ is what the program writes and what a
    crash state replaces; everything else (home, reports) stays."""

    def __init__(self, sequence, driver):
        self.sequence = sequence
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="termika-crash-"))
        os.chmod(self.root, 0o755)
        self.fs = os.path.join(self.root, "fs")
        self.data = os.path.join(self.fs, "data")
        self.state_home = os.path.join(self.fs, "state")
        self.other = os.path.join(self.fs, "other")
        self.home = os.path.join(self.root, "home")
        self.reports = os.path.join(self.root, "reports")
        self.drop = sequence.get("ordinary", False) and os.geteuid() == 0
        self.uid = NOBODY if self.drop else os.geteuid()
        self.gid = NOBODY if self.drop else os.getegid()
        for d in (self.fs, self.data, self.state_home, self.other, self.home, self.reports):
            os.mkdir(d)
        for d in (self.state_home, self.home, self.reports):
            os.chmod(d, 0o700)
        # The build tree may lie below a home that is closed to others.
        self.driver = os.path.join(self.root, "crash_run")
        shutil.copy2(driver, self.driver)
        os.chmod(self.driver, 0o755)
        if self.drop:
            for d in (self.fs, self.data, self.state_home, self.other, self.home, self.reports):
                os.chown(d, self.uid, self.gid)
        self.report_count = 0
        # What XDG_STATE_HOME names: the directory, one that is missing
        # three levels below it, or a name below a file, where no directory
        # can be made, for root neither.
        self.state_env = {"deep": os.path.join(self.state_home, "a", "b", "c"),
                          "blocked": os.path.join(self.fs, "blocked", "state")}.get(sequence.get("state"),
                                                                                  self.state_home)

    def close(self):
        if os.environ.get("TERMIKA_CRASH_KEEP") == "1":
            sys.stderr.write("tree kept: %s\n" % self.root)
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
            "XDG_STATE_HOME": self.state_env,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": self.home,
            # No session bus: a start must not reach a window of another test.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.root, "no-bus"),
            "TERMIKA_CRASH_RESTORE": restore,
            "TERMIKA_CRASH_STEPS": steps,
            "TERMIKA_CRASH_FOREIGN": urllib.parse.quote_from_bytes(foreign_bytes(self.sequence)),
        }
        if self.sequence.get("refresh_ms"):
            env["TERMIKA_LOCK_REFRESH_MS"] = str(self.sequence["refresh_ms"])
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if fault:
            env.update(fault)
            env["LD_PRELOAD"] = shim
        self.report_count += 1
        report = os.path.join(self.reports, "report-%d.txt" % self.report_count)
        env["TERMIKA_CRASH_REPORT"] = report
        return env, report

    def command(self):
        cmd = [self.driver]
        if self.drop:
            cmd = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--"] + cmd
        return cmd

def foreign_bytes(seq):
    if seq.get("foreign") == b"replace":
        return table_bytes(START + [FOREIGN])
    return table_bytes([FOREIGN]) if seq.get("foreign") else b""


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

# -- checking ---------------------------------------------------------------

class Expectation:
    """What must hold after a crash at one point."""

    def __init__(self, rec, point, tables, versions, durable_data):
        self.point = point
        # Inside another program's write, begriffe.txt is that program's.
        self.foreign = any(a < point and (b is None or point < b) for a, b in rec.foreign)
        before = [(i, k, v) for i, k, v in rec.markers if i <= point]
        self.promised = sum(1 for _, k, v in before if k == "box" and is_commit(v))
        self.saved = any(k == "closed" for _, k, _ in before)
        self.tables = tables
        self.whole_tables = set(tables) | rec.initial_tables
        # Old: while a save runs, the contents it replaces; once it has
        # ended the program, the contents that survive every crash here.
        # New: any whole contents since, and the next.
        past = [(i, v) for i, v in versions if i <= point]
        later = [v for i, v in versions if i > point]
        if not past:
            # Nothing whole yet (the start rewrites a torn file): only what
            # comes next, if anything ever is synced.
            self.allowed = set(later[:1])
            return
        if self.saved:
            oldest = max((n for n, (_, v) in enumerate(past) if v == durable_data), default=len(past) - 1)
        else:
            begun = max([i for i, k, v in before if k == "step" and v == "save"], default=0)
            oldest = max((n for n, (i, _) in enumerate(past) if i <= begun), default=0)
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
        if full == rec.data_path and entry[0] == "file" and entry[3:6] != rec.data_meta:
            found.append("begriffe.txt has mode %o, owner %s, group %s instead of %o, %s, %s"
                         % (entry[3:6] + rec.data_meta))
        if entry[0] == "file" and full in rec.renamed_into:
            wholes = rec.renamed_into[full] + [initial_content(rec, path)]
            if entry[1] not in wholes:
                found.append("%s (%s) is not whole: %d bytes" % (path, rec.roles.get(full, "?"), len(entry[1])))
    for answer, out in outcomes.items():
        # Inside another program's write, begriffe.txt is that program's,
        # torn or not; the copy must still give back what was committed.
        torn_by_other = exp.foreign and any("sonstiger Fehler" in b for b in out["boxes"])
        if not torn_by_other and (not out["started"] or any("bereits in einem anderen" in b or "sonstiger Fehler" in b
                                                            for b in out["boxes"])):
            found.append("%s: start refused: %s" % (answer, " | ".join(out["boxes"]) or out["output"][-300:]))
            continue
        if out["data"] not in exp.allowed and not exp.foreign:
            found.append("%s: begriffe.txt is neither old nor new (%s)" %
                         (answer, "missing" if out["data"] is None else "%d bytes" % len(out["data"])))
        if answer == "yes" and out["table"] not in exp.whole_tables:
            found.append("yes: the copy is not a whole table (%d records)" % len(out["table"] or ()))
    # Whatever the question, one answer gives back every committed record.
    started = {a: out for a, out in outcomes.items() if out["started"]}
    kept = [a for a, out in started.items() if out["table"] in exp.tables[exp.promised:]]
    if started and not kept:
        found.append("committed records lost (%s; promised table %d)" % (
            ", ".join("%s: %d records" % (a, len(o["table"] or ())) for a, o in started.items()), exp.promised))
    return found


def initial_content(rec, path):
    cur = rec.root
    for part in path.split("/"):
        cur = rec.initial[cur][1].get(part)
        if cur is None:
            return None
    return rec.initial[cur][0]


# -- one sequence -----------------------------------------------------------

class Skipped(Exception):
    pass


DAEMON = 1


def prepare(tree, seq, shim):
    path = os.path.join(tree.data, "begriffe.txt")
    if seq.get("shared") and os.geteuid() != 0:
        raise Skipped("needs root: a file of another user's that the group shares")
    if seq.get("planted"):
        if os.geteuid() != 0:
            raise Skipped("needs root: a file of another user's under the copy's name")
        planted = os.path.join(tree.data, ".begriffe.txt.ungespeichert")
        with open(planted, "xb") as f:
            f.write(b"x")
        os.chown(planted, DAEMON, DAEMON)
        # A folder that another group may write keeps no copy of the user's.
        os.chown(tree.data, tree.uid, DAEMON)
        os.chmod(tree.data, 0o775)
    if seq.get("state") == "blocked":
        with open(os.path.join(tree.fs, "blocked"), "xb"):
            pass
    for name, records, age in seq.get("copies", []):
        # Copies that killed runs left, the older written age seconds ago.
        copy = os.path.join(tree.data, name)
        fd = os.open(copy, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.write(fd, table_bytes(records))
        os.close(fd)
        os.utime(copy, (time.time() - age,) * 2)
        if tree.drop:
            os.chown(copy, tree.uid, tree.gid)
    if seq.get("damaged_copy"):
        # A copy that ends between a term and its explanation.
        copy = os.path.join(tree.data, ".begriffe.txt.ungespeichert")
        fd = os.open(copy, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.write(fd, table_bytes(START + [("Kiwi", "Beere")])[:-54])
        os.close(fd)
        if tree.drop:
            os.chown(copy, tree.uid, tree.gid)
    if seq.get("no_file"):
        return
    with open(path, "xb") as f:
        f.write(table_bytes(START))
    os.chmod(path, 0o644)
    if tree.drop:
        os.chown(path, tree.uid, tree.gid)
    if seq.get("shared"):
        # Another user's file that the group may write: a new file could
        # not keep its owner.
        os.chown(path, DAEMON, tree.gid)
        os.chmod(path, 0o664)
    if seq.get("link"):
        os.link(path, os.path.join(tree.other, "link.txt"))
    before = seq.get("before")
    if before:
        proc, lines = run_driver(tree, "yes", before["steps"], fault=before.get("fault"), shim=shim)
        if proc.returncode in (0, 1) or any(line.startswith("closed") for line in lines):
            raise Failure("the run before was not killed: %s\n%s" %
                          (lines, proc.stdout.decode("utf-8", "replace")[-2000:]))
        with open(path, "rb") as f:
            left = f.read()
        if seq.get("torn") and left in (table_bytes(START), table_bytes(seq["torn"])):
            raise Failure("the run before did not tear begriffe.txt")
    if seq.get("closed"):
        os.chmod(tree.data, 0o555)


def check_sequence(name, args, disks):
    seq = SEQUENCES[name]
    tree = Tree(seq, args.driver)
    try:
        prepare(tree, seq, args.shim)
        rec = Recording(tree)
        trace = os.path.join(tree.reports, "calls.txt")
        prefix = [args.strace, "-f", "-qq", "-y", "-xx", "-s", "1048576", "-e", "trace=" + TRACED, "-o", trace]
        # The self-test's run: one sync of the program's dropped.
        dropped = None
        if args.skip_sync:
            dropped = {"TERMIKA_FAULT_CALL": "sync", "TERMIKA_FAULT_ACTION": "skip",
                       "TERMIKA_FAULT_NTH": str(args.skip_sync), "TERMIKA_FAULT_MATCH": tree.fs}
        env, report = tree.env(seq.get("restore", "yes"), seq["steps"], dropped, args.shim)
        proc = subprocess.run(prefix + tree.command(), cwd=tree.data, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=RUN_TIMEOUT)
        rec.feed(strace_calls(trace), report)
        if not any(k == "closed" and v == "0" for _, k, v in rec.markers):
            raise Failure("the recorded run did not end cleanly: %s\n%s" %
                          (rec.markers, proc.stdout.decode("utf-8", "replace")[-2000:]))
        if args.verbose:
            dump(rec)
        if args.list_syncs:
            for n, (call, label, phase) in enumerate(sync_sites(rec), 1):
                print("sync %d\t%s\t%s\t%s" % (n, call, phase, label))
            return True
        tables = [parse_table(v) for _, k, v in rec.markers if k == "table"]
        versions = rec.versions
        data_rel = os.path.relpath(rec.data_path, tree.fs)

        data_node = rec._lookup(rec.data_path)[2]
        final = rec.nodes[data_node]
        rec.data_meta = (final.mode, final.uid, final.gid)
        varied = {n.id for n in rec.nodes if n.kind == "file"} - rec.renamed_nodes
        points = len(rec.ops) + 1
        outcomes_of = {}
        ok = True
        for disk in disks:
            states = {}
            combos = 0
            for point in range(points):
                streams, choices = stream_choices(rec, point, weak=disk == "weak", varied=varied)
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
                if key not in outcomes_of:
                    outcomes = {"yes": start_on(tree, rec, entry["state"], "yes")}
                    if any("wiederhergestellt" in b for b in outcomes["yes"]["boxes"]):
                        outcomes["no"] = start_on(tree, rec, entry["state"], "no")
                    else:
                        outcomes = {"no question": outcomes["yes"]}
                    outcomes_of[key] = outcomes
                outcomes = outcomes_of[key]
                problems = []
                for exp in entry["points"]:
                    for p in violations(exp, entry["state"], outcomes, rec, tree):
                        problems.append("point %d: %s" % (exp.point, p))
                if problems and args.first:
                    sys.stderr.write("violated (%s disk): %s\n  %s\n" % (disk, name, sorted(problems)[0]))
                    print("| %s | %s | %d | - | - | at least 1 |" % (seq["doc"], disk, points))
                    return False
                if problems:
                    violating += 1
                    if shown < 8:
                        shown += 1
                        sys.stderr.write("violated (%s disk): %s\n  %s\n  state: %s\n" % (
                            disk, name, "\n  ".join(sorted(set(problems))[:6]), describe(entry["state"])))
            print("| %s | %s | %d | %d | %d | %d |" % (seq["doc"], disk, points, combos, len(states), violating))
            sys.stdout.flush()
            ok = ok and violating == 0
        print("files by role: " + ", ".join(
            "%s: %s" % (os.path.relpath(p, tree.fs), r) for p, r in sorted(rec.roles.items())))
        return ok
    finally:
        tree.close()


def name_kind(name):
    for suffix, kind in ((".alt", ".alt"), (".neu", ".neu"), (".ungespeichert", "the copy"),
                         (".beschaedigt", "the copy put aside"), (".lock", "the lock"), (".fremd", "another's file")):
        if name.endswith(suffix):
            return kind
    if ".termika-" in name:
        return "a temporary"
    return name


def sync_sites(rec):
    """Each sync of the recorded run: (call, what it makes durable, phase)."""
    data = {rec._lookup(rec.data_path)[2]} | {n for n, _ in enumerate(rec.nodes)
                                              if rec.initial.get(n) and rec.initial[n][0] == rec.initial_data
                                              and rec.nodes[n].kind == "file" and rec.initial_data is not None}
    last = {}
    for op in rec.ops:
        stream = op["stream"]
        if op["kind"] != "sync":
            last[stream] = op
            continue
        kind, node = stream
        if kind == "d":
            before = last.get(stream)
            what = {"rename": lambda o: "the directory after a rename to " + name_kind(o["new"]),
                    "unlink": lambda o: "the directory after removing " + name_kind(o["name"]),
                    "mkdir": lambda o: "the parent after making a directory",
                    "create": lambda o: "the directory after creating " + name_kind(o["name"])}
            label = what[before["kind"]](before) if before and before["kind"] in what else "the directory"
        elif node in rec.renamed_nodes:
            label = "a temporary before its rename to " + name_kind(rec.rename_target[node])
        elif node in data:
            label = "begriffe.txt"
        else:
            label = "a file"
        yield op["call"], label, op["phase"]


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
                op["data"] = "%d bytes" % len(op["data"])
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
    parser.add_argument("--list-syncs", action="store_true", help="only list the recorded run's syncs")
    parser.add_argument("--skip-sync", type=int, metavar="N", help="drop the Nth sync of the recorded run")
    parser.add_argument("--first", action="store_true", help="stop at the first violating tree")
    parser.add_argument("--disk", choices=("ordered", "weak", "both"), default="both",
                        help="the file system's model (see above); both share the starts of equal trees")
    parser.add_argument("sequence", choices=sorted(SEQUENCES))
    args = parser.parse_args()
    args.driver, args.shim = os.path.abspath(args.driver), os.path.abspath(args.shim)
    disks = ("ordered", "weak") if args.disk == "both" else (args.disk,)
    print("| sequence | disk | crash points | states | distinct trees | violating |")
    print("|---|---|---|---|---|---|")
    try:
        ok = check_sequence(args.sequence, args, disks)
    except Skipped as e:
        print("SKIP crash_%s: %s" % (args.sequence, e))
        return SKIP
    except (Failure, subprocess.TimeoutExpired) as e:
        sys.stderr.write("error: %s\n" % e)
        return 2
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
