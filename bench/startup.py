#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Start-up benchmark: Termika against the toolkit's floor.

Builds bench/ (Termika from the sources above plus the floor program and the
probe) into its own build directory, starts a bare X server (Xvfb) and runs
the two programs in turn, A B A B ..., each in the same temporary directory
with a 50-record begriffe.txt. For every run it measures

  ready  time from starting the process to the first key event reaching the
         focused line edit (xdotool types a key every millisecond from before
         the start; the preloaded probe notes when the first one arrives,
         with the list's entry count as proof that the file was loaded and
         the list filled, and then ends the program);
  peak   the process's peak resident memory (max RSS, from wait4);
  at key the most it held until the first key had landed (VmHWM, noted by
         the probe): the events the loop still handles after it, the next
         key's included, count in peak but not here;
  cpu    its user plus system CPU time, from the same accounting.

Both programs are measured under two sets of fonts, chosen per run through
a fontconfig configuration of the benchmark's own (FONTCONFIG_FILE): the few
fonts of a minimal system (DejaVu's core faces and Liberation), and a
desktop's set, every font installed, with the Noto families of fonts-noto
that GNOME's and KDE's default installations bring. The pairs of the two
settings alternate as well, so that both see the same machine.

It prints every run, and for each setting the medians and the median of the
pairwise ratios Termika/floor. Needs python3, cmake, ninja, Xvfb, xdotool,
fontconfig and fonts-noto with the families it recommends, and uses
dbus-daemon when it is there; what is missing it installs with apt-get
(Debian: cmake ninja-build xvfb xdotool dbus fontconfig fonts-noto-*).

  bench/startup.py [--runs N] [--build-dir DIR] [--no-build] [--marks]
                   [--fonts minimal|desktop]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# fonts-noto with the families it recommends, as a desktop installs it (about
# 2,600 faces); installed without them it brings the core faces alone.
NOTO = ("fonts-noto", "fonts-noto-core", "fonts-noto-extra", "fonts-noto-mono",
        "fonts-noto-ui-core", "fonts-noto-ui-extra", "fonts-noto-unhinted",
        "fonts-noto-cjk", "fonts-noto-cjk-extra", "fonts-noto-color-emoji")

PACKAGES = ("cmake", "ninja-build", "g++", "qt6-base-dev", "xvfb", "xdotool",
            "dbus", "fontconfig", "fonts-dejavu-core",
            "fonts-liberation2") + NOTO

# Files of fonts-dejavu-core, the faces fontconfig itself pulls in.
DEJAVU_CORE = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
               "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",
               "DejaVuSerif-Bold.ttf")

FONT_SETTINGS = ("minimal", "desktop")

FIGURES = ("ready", "peak", "at key", "cpu")

MARKS = ("loaded", "qapp", "show", "loop", "paint", "painted", "key",
         "typed")


def install_missing():
    missing = [p for p in PACKAGES if subprocess.run(
        ["dpkg-query", "-W", "-f=${Status}", p], capture_output=True,
        text=True).stdout != "install ok installed"]
    if not missing:
        return
    print("installing: " + " ".join(missing), flush=True)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    apt = sudo + ["apt-get", "-o", "DPkg::Lock::Timeout=600"]
    subprocess.run(apt + ["update", "-qq"], check=True, env=env)
    subprocess.run(apt + ["install", "-y", "-qq"] + missing, check=True,
                   env=env, stdout=subprocess.DEVNULL)


def font_config(setting, directory):
    """A fontconfig configuration with the system's rules and the setting's
    fonts; returns its path and the number of faces fc-list sees."""
    if setting == "minimal":
        # fonts-dejavu-extra shares the directory with the core faces.
        dejavu = "/usr/share/fonts/truetype/dejavu"
        accepted = "".join(f"<glob>{dejavu}/{name}</glob>"
                           for name in DEJAVU_CORE)
        fonts = (f"<dir>{dejavu}</dir>"
                 "<dir>/usr/share/fonts/truetype/liberation2</dir>"
                 f"<selectfont><acceptfont>{accepted}</acceptfont>"
                 f"<rejectfont><glob>{dejavu}/*</glob></rejectfont>"
                 "</selectfont>")
    else:
        fonts = "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
    path = os.path.join(directory, f"fonts-{setting}.conf")
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?>\n'
                '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                f"<fontconfig>{fonts}"
                '<include ignore_missing="yes">/etc/fonts/conf.d</include>'
                "<cachedir>/var/cache/fontconfig</cachedir>"
                f"<cachedir>{directory}/fontconfig</cachedir></fontconfig>\n")
    listed = subprocess.run(["fc-list"], env=dict(os.environ,
                                                   FONTCONFIG_FILE=path),
                            capture_output=True, text=True, check=True)
    return path, len(listed.stdout.splitlines())


def build(build_dir):
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", HERE, "-B", build_dir, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir], check=True,
                   stdout=subprocess.DEVNULL)


def glossary():
    """50 records as Termika writes them: CP1252, quoted, full width, CRLF."""
    words = ["Apfel", "Zebra", "Maus", "Äther", "Öl", "Übung", "Straße",
             "Bär", "abend", "Zürich"]
    data = b""
    for i in range(50):
        begriff = f"{words[i % len(words)]} {i}"[:20].ljust(20)
        erklaerung = f"Erklärung Nummer {i} für die Größe"[:50].ljust(50)
        data += f'"{begriff}"\r\n"{erklaerung}"\r\n'.encode("cp1252")
    return data


class XServer:
    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.stop()
            sys.exit("startup.py: Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def run_once(program, probe, workdir, env, expect_entries):
    # Keys go to the root window until the program's window takes the focus.
    typist = subprocess.Popen(["xdotool", "key", "--repeat", "100000",
                               "--delay", "1", "x"], env=env,
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    time.sleep(0.05)
    log_path = os.path.join(workdir, "..", "probe.log")
    with open(log_path, "w") as log:
        start = time.monotonic_ns()
        proc = subprocess.Popen(["env", "LD_PRELOAD=" + probe, program],
                                cwd=workdir, env=env,
                                stdout=subprocess.DEVNULL, stderr=log)
        # wait4 gives the finished process's own accounting: peak RSS and
        # CPU time to the microsecond.
        killer = threading.Timer(30, proc.kill)
        killer.start()
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            killer.cancel()
            proc.returncode = os.waitstatus_to_exitcode(status)
            typist.terminate()
            typist.wait()
    with open(log_path) as log:
        err = log.read()
    marks = {}
    for line in err.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "startup-probe":
            marks[parts[1]] = ((int(parts[2]) - start) / 1e6, int(parts[3]),
                               int(parts[4]) / 1024.0)
    if "key" not in marks:
        return err
    if not marks.get("typed", (0, 0))[1]:
        sys.exit(f"startup.py: the key did not land in the box:\n{err}")
    entries = marks["key"][1]
    if expect_entries is not None and entries != expect_entries:
        sys.exit(f"startup.py: the list held {entries} entries at the "
                 f"first key, not {expect_entries}")
    return {"ready": marks["key"][0], "peak": usage.ru_maxrss / 1024.0,
            "at key": marks["peak"][2],
            "cpu": (usage.ru_utime + usage.ru_stime) * 1000.0,
            "marks": {k: v[0] for k, v in marks.items()},
            "rss": {k: v[2] for k, v in marks.items()}}


def report(name, results, runs, fonts):
    print(f"\n{name}: {fonts} fonts (fc-list), {runs} runs each")
    print(f"{'':10}{'ready ms':>10}{'peak MiB':>10}{'at key':>10}"
          f"{'cpu ms':>10}")
    for program, rs in results.items():
        print(f"{program:10}" + "".join(
            f"{statistics.median(r[k] for r in rs):10.1f}"
            for k in FIGURES))
    ratios = {k: statistics.median(t[k] / f[k] for t, f in
                                   zip(results["termika"], results["floor"]))
              for k in FIGURES}
    print(f"{'ratio':10}" + "".join(f"{ratios[k]:10.3f}" for k in FIGURES))
    for key, heading in (("marks", "median marks, ms after the start:"),
                         ("rss", "median resident memory at the marks, MiB:")):
        print(heading)
        for program, rs in results.items():
            print(f"  {program:8}" + "  ".join(
                f"{m} {statistics.median(r[key][m] for r in rs):.1f}"
                for m in MARKS if all(m in r[key] for r in rs)))
    return ratios


def measure(program, probe, workdir, env, expect_entries, repeated):
    """One counted run. On a loaded machine a key now and then never
    reaches the window; such a run is repeated, twice at most, and
    counted in the report."""
    for attempt in range(3):
        r = run_once(program, probe, workdir, env, expect_entries)
        if not isinstance(r, str):
            return r
        repeated.append(program)
    sys.exit(f"startup.py: {program} never took a key:\n{r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=15,
                        help="counted runs of each program (at least 10)")
    parser.add_argument("--build-dir",
                        default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--marks", action="store_true",
                        help="also print the probe's marks of every run")
    parser.add_argument("--fonts", choices=FONT_SETTINGS, action="append",
                        help="only this font setting (default: both)")
    args = parser.parse_args()
    if args.runs < 10:
        parser.error("at least 10 runs")
    settings = args.fonts or list(FONT_SETTINGS)
    install_missing()
    build_dir = os.path.abspath(args.build_dir)
    if not args.no_build:
        build(build_dir)
    programs = {
        "termika": os.path.join(build_dir, "termika", "app", "termika"),
        "floor": os.path.join(build_dir, "floor"),
    }
    probe = os.path.join(build_dir, "libstartup_probe.so")
    scratch = tempfile.mkdtemp(prefix="termika-bench-")
    workdir = os.path.join(scratch, "work")
    runtime_dir = os.path.join(scratch, "runtime")
    os.mkdir(workdir)
    os.mkdir(runtime_dir, 0o700)
    data = glossary()
    data_path = os.path.join(workdir, "begriffe.txt")
    with open(data_path, "wb") as f:
        f.write(data)
    configs = {s: font_config(s, scratch) for s in settings}

    server = XServer()
    env = dict(os.environ, DISPLAY=server.display, QT_QPA_PLATFORM="xcb",
               XDG_RUNTIME_DIR=runtime_dir)
    env.pop("WAYLAND_DISPLAY", None)
    # A session bus of its own, as a desktop has one; without it every run
    # would autolaunch a bus that outlives the benchmark.
    bus = None
    if shutil.which("dbus-daemon"):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork",
                                "--print-address"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    else:
        env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
    envs = {s: dict(env, FONTCONFIG_FILE=configs[s][0]) for s in settings}
    results = {s: {name: [] for name in programs} for s in settings}
    repeated = []
    try:
        # One warm-up each fills the page cache and the font cache.
        for setting in settings:
            for name, program in programs.items():
                measure(program, probe, workdir, envs[setting],
                        50 if name == "termika" else None, repeated)
        for i in range(args.runs):
            for setting in settings:
                for name, program in programs.items():
                    r = measure(program, probe, workdir, envs[setting],
                                50 if name == "termika" else None, repeated)
                    results[setting][name].append(r)
                    if args.marks:
                        line = "  ".join(f"{m} {r['marks'][m]:6.1f}"
                                         for m in MARKS if m in r["marks"])
                        print(f"{setting:8} {name:8} {i + 1:2}: {line}")
        with open(data_path, "rb") as f:
            if f.read() != data:
                sys.exit("startup.py: the data file was changed")
    finally:
        if bus:
            bus.terminate()
            bus.wait()
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)

    print(f"alternating A B A B, the settings in turn; display "
          f"{server.display}, {os.cpu_count()} cores, load average "
          f"{os.getloadavg()[0]:.1f}")
    if repeated:
        print(f"{len(repeated)} runs repeated because no key arrived")
    ratios = {s: report(s, results[s], args.runs, configs[s][1])
              for s in settings}
    print()
    for s in settings:
        print(f"ratio {s:8} ({configs[s][1]} fonts): ready "
              f"{ratios[s]['ready']:.3f}, peak {ratios[s]['peak']:.3f}, "
              f"cpu {ratios[s]['cpu']:.3f}; peak at the key "
              f"{ratios[s]['at key']:.3f}")


if __name__ == "__main__":
    main()
