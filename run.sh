#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds Termika and starts it in the current
# directory, where it keeps begriffe.txt.
#   run.sh            set up, build, start
#   run.sh --prepare  set up and build only (the test command uses this)
#   run.sh --prepare --with-tests  the same, with everything the tests need
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TERMIKA_BUILD_DIR:-$here/build}"

prepare_only=false
with_tests=false
for arg in "$@"; do
    case "$arg" in
        --prepare) prepare_only=true ;;
        --with-tests) with_tests=true ;;
        *) echo "run.sh: unbekannte Option $arg" >&2; exit 2 ;;
    esac
done

packages=(cmake ninja-build g++ qt6-base-dev qt6-translations-l10n qt6-wayland fonts-liberation2)
packages+=(pkg-config libxcb1-dev)  # the end of the launcher's feedback on X11 (desktop/startup_feedback.cpp)
# Boxes attached to their window under GNOME's compositor (desktop/attached_boxes.cpp): its shell
# protocol, and the toolkit's native interface, which hands out the Wayland display and surfaces.
packages+=(libwayland-dev libwayland-bin qt6-base-private-dev)
if $with_tests; then
    packages+=(xvfb xauth xdotool openbox weston at-spi2-core python3-pyatspi dbus dbus-x11
               clang libclang-rt-14-dev llvm desktop-file-utils imagemagick dpkg-dev file
               x11-xkb-utils x11-utils python3 reuse clang-format appstream lintian
               orca speech-dispatcher qt6ct strace kwin-wayland
               libwayland-dev libwayland-bin wayland-protocols pkg-config libglib2.0-bin)
    packages+=(python3-xlib)  # the X11 desktop's view of a launch: the startup messages on the root window
    packages+=(gnome-shell)  # GNOME's compositor for the Wayland tests
    packages+=(openssh-server openssh-client sshfs)  # two machines on one share: sshd of the test's own, two sshfs mounts
    packages+=(bindfs)  # a FUSE folder (a passthrough), where the recovery copy goes to the state directory
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installiere: ${missing[*]}"
    started=$SECONDS
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    # Another install may hold the package lock; wait for it rather than fail.
    apt=(apt-get -o DPkg::Lock::Timeout=600)
    "${sudo[@]}" "${apt[@]}" update -qq
    "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    echo "Installiert in $((SECONDS - started)) s."
fi

# Silent when everything is built; otherwise a line every tenth of the way
# or 30 s, and the compiler's output only when the build fails.
# A tool a check needs that was missing when the build directory was
# configured (a first run without --with-tests) is looked for again, now
# that it may be installed; a check whose tool is still missing fails.
configured_without_tools() {
    [ -f "$build/CMakeCache.txt" ] && grep -q '^TERMIKA_[A-Z_]*:FILEPATH=.*-NOTFOUND$' "$build/CMakeCache.txt"
}
if [ ! -f "$build/CMakeCache.txt" ] || { $with_tests && configured_without_tools; }; then
    cmake --preset default -S "$here" -B "$build" >/dev/null 2>&1 || cmake --preset default -S "$here" -B "$build"
fi
if ! cmake --build "$build" -- -n 2>/dev/null | grep -q '^ninja: no work to do'; then
    echo "Baue Termika in $build ..."
    started=$SECONDS
    # shellcheck source=tools/build_progress.sh
    . "$here/tools/build_progress.sh"
    build_with_progress "$build/build.log" "  %d %% (%d von %d Schritten), %d s" "$build" || cmake --build "$build"
    echo "Gebaut in $((SECONDS - started)) s."
fi

$prepare_only || exec "$build/app/termika"
