# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

# shellcheck shell=bash

# Sourced by run.sh and test.sh: a build that tells how far it is.
#
# build_with_progress LOG FORMAT ARGS... runs `cmake --build ARGS...` with
# its whole output in LOG and prints, from ninja's "[N/M]" lines, one line
# FORMAT every tenth of the way and at least every 30 s; FORMAT gets the
# percentage, N, M and the seconds so far. Its status is the build's.
build_with_progress() {
    local log="$1" format="$2" line step total percent shown=-10 said=$SECONDS started=$SECONDS
    shift 2
    cmake --build "$@" 2>&1 | tee "$log" | while IFS= read -r line; do
        [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
        ((BASH_REMATCH[1] > 0)) || continue
        step=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
        percent=$((100 * step / total))
        if ((percent >= shown + 10 || SECONDS - said >= 30)); then
            # shellcheck disable=SC2059 # the caller's format
            printf "$format\n" "$percent" "$step" "$total" "$((SECONDS - started))"
            shown=$((percent - percent % 10)) said=$SECONDS
        fi
    done
    return "${PIPESTATUS[0]}"
}
