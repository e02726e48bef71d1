#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Termika as the desktop meets it: installed files and the Debian package.

  test_install.py BUILD_DIR install  cmake --install to a fresh prefix
  test_install.py BUILD_DIR deb      cpack -G DEB, its control fields, files and lintian

Both start the installed program in Xvfb from the home directory, as the
menu does, and end it again.
"""

import configparser
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from termika_gui import GuiTestFailure, Session, check, check_equal

APP_ID = "io.github.termika.Termika"
DESKTOP = "share/applications/%s.desktop" % APP_ID
ICON = "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID
METAINFO = "share/metainfo/%s.metainfo.xml" % APP_ID
MANUAL = "share/man/man1/termika.1.gz"
# Loaded under Wayland from the program's own directory (desktop/CMakeLists.txt).
BOXES_MODULE = "lib/termika/modules/libtermika_gtk_shell.so"
FILES = ["bin/termika", BOXES_MODULE, DESKTOP, ICON, METAINFO, MANUAL, "share/doc/termika/copyright",
         "share/doc/termika/changelog.gz"]

DEPENDS = ["qt6-translations-l10n", "fonts-liberation2", "qt6-wayland", "libqt6widgets6", "libqt6gui6",
           "libqt6core6"]


def run(args, **kw):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300, **kw)
    if result.returncode != 0:
        raise AssertionError("%s failed:\n%s" % (" ".join(args), result.stdout.decode(errors="replace")))
    return result.stdout.decode(errors="replace")


def check_installed(prefix):
    for path in FILES:
        check(os.path.isfile(os.path.join(prefix, path)), "not installed: " + path)
    check(os.access(os.path.join(prefix, "bin/termika"), os.X_OK), "bin/termika is not executable")

    desktop = os.path.join(prefix, DESKTOP)
    run(["desktop-file-validate", desktop])
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop, encoding="utf-8")
    fields = entry["Desktop Entry"]
    check_equal((fields["Type"], fields["Name"], fields["Exec"], fields["Icon"], fields["Terminal"]),
                ("Application", "Termika", "termika", APP_ID, "false"), "desktop entry")
    check("Glossar" in fields["Comment"], "the desktop entry's comment is not German: " + fields["Comment"])

    svg = ElementTree.parse(os.path.join(prefix, ICON)).getroot()
    check_equal(svg.tag, "{http://www.w3.org/2000/svg}svg", "icon")

    # The software centre finds the menu entry and the command through the
    # metainfo; both must name what is installed.
    component = ElementTree.parse(os.path.join(prefix, METAINFO)).getroot()
    check_equal((component.findtext("id"), component.findtext("launchable"), component.findtext("provides/binary")),
                (APP_ID, APP_ID + ".desktop", "termika"), "AppStream data")

    with gzip.open(os.path.join(prefix, MANUAL), "rt", encoding="utf-8") as page:
        manual = page.read()
    for needed in ("begriffe.txt", "Codepage 1252", ".begriffe.txt.lock", ".begriffe.txt.ungespeichert"):
        check(needed in manual, "the manual page does not name %s" % needed)


def start_from_menu(binary):
    """Starts the program as a menu does: in the home directory."""
    with Session(binary, "x11-wm") as s:
        s.work = s.env["HOME"]
        s.start()
        # No file in the home directory yet: the program says so.
        s.answer_message_box("Return")
        s.wait_ready()
        s.key("alt+a")
        check_equal(s.wait_exit(), 0, "exit status of the installed program")
        check_equal(s.data(), None, "begriffe.txt without a change")


def install(build, scratch):
    prefix = os.path.join(scratch, "prefix")
    run(["cmake", "--install", build, "--prefix", prefix])
    check_installed(prefix)
    start_from_menu(os.path.join(prefix, "bin/termika"))


def deb(build, scratch):
    out = os.path.join(scratch, "paket")
    run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB", "-B", out])
    packages = [f for f in os.listdir(out) if f.endswith(".deb")]
    check_equal(len(packages), 1, "number of packages")
    package = os.path.join(out, packages[0])

    def field(name):
        return run(["dpkg-deb", "-f", package, name]).strip()
    check_equal((field("Package"), field("Architecture")),
                ("termika", run(["dpkg", "--print-architecture"]).strip()), "package name and architecture")
    check(field("Version"), "the package has no version")
    check(field("Maintainer"), "the package has no maintainer")
    depends = [d.split()[0] for d in field("Depends").split(", ")]
    for needed in DEPENDS:
        check(needed in depends, "Depends does not name %s: %s" % (needed, field("Depends")))

    contents = run(["dpkg-deb", "-c", package])
    for path in FILES:
        check("./usr/" + path in contents, "the package does not hold /usr/%s" % path)

    # Debian's own checks: no error and no warning (notes are allowed).
    # lintian leaves a cache file in its temporary directory; that one is
    # the scratch directory, which goes at the end.
    lintian = subprocess.run(["lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", package],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300,
                             env=dict(os.environ, TMPDIR=scratch))
    check(lintian.returncode == 0, "lintian objects to the package:\n" + lintian.stdout.decode(errors="replace"))

    root = os.path.join(scratch, "wurzel")
    run(["dpkg-deb", "-x", package, root])
    check_installed(os.path.join(root, "usr"))
    start_from_menu(os.path.join(root, "usr/bin/termika"))


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("install", "deb"):
        sys.stderr.write("usage: %s BUILD {install|deb}\n" % sys.argv[0])
        return 2
    scratch = tempfile.mkdtemp(prefix="termika-install-")
    try:
        {"install": install, "deb": deb}[sys.argv[2]](os.path.abspath(sys.argv[1]), scratch)
    except (AssertionError, GuiTestFailure) as failure:
        sys.stderr.write("FAILED: %s\n" % failure)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%s: passed" % sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
