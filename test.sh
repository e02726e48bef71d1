#!/usr/bin/env bash
# Installs what is missing, builds Termika and runs its whole test suite.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TERMIKA_BUILD_DIR:-$here/build}"

"$here/run.sh" --prepare --with-tests
cd "$build"
ctest --output-on-failure -j "$(nproc)"
