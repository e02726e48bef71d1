#!/bin/sh

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

# check_format.sh CLANG_FORMAT SOURCE_DIR: fails when a C++ file of the tree
# is not formatted as .clang-format says, and names the places. Build
# directories are left out; `clang-format -i FILE` mends a file.
set -eu
clang_format="$1"
cd "$2"
find . -path './build*' -prune -o -path './.git' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
    LC_ALL=C sort | xargs "$clang_format" --dry-run -Werror
