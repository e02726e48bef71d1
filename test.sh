#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Termika contributors
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds Termika and runs its whole test suite:
#   1. the tests (build/);
#   2. the tests once more, program and tests built with AddressSanitizer
#      and UBSan (build-asan/), the real X11 sessions included; the
#      sanitizer options reach the program through them. Only the Wayland
#      session (label wayland) and the power-cut check (label crash) stay
#      out: the Wayland client library leaks there, and so does a driver
#      module that is unloaded before the leak check runs, where no
#      suppression can name it; the power-cut check looks at the order of
#      file-system calls, which is the same in both builds;
#   3. every libFuzzer target (build-fuzz/, clang) for a bounded time, two
#      minutes in all, each target's executions and coverage reported.
# Every step runs even when an earlier one failed; the exit status tells
# whether all passed. TERMIKA_FUZZ_SECONDS changes the fuzzing time, the
# whole of it, which the targets share equally. The
# build directories are configured from CMakePresets.json (default, asan,
# fuzz); each step says when it starts and how long it took, a build how
# far it is, and each test step which runs and rows skipped and why.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TERMIKA_BUILD_DIR:-$here/build}"
asan="$here/build-asan"
fuzz="$here/build-fuzz"
fuzz_seconds="${TERMIKA_FUZZ_SECONDS:-120}"
jobs="$(nproc)"
failed=()

# "== what" when a step starts, "   what: N s" when it ends.
step() {
    step_name="$1"
    step_started=$SECONDS
    echo "== $step_name"
}
step_done() {
    echo "   $step_name: $((SECONDS - step_started)) s"
}

step "Setting up: missing packages, then the program (${build#"$here"/})"
"$here/run.sh" --prepare --with-tests
step_done

# Configures a build directory from its preset, once or again when a test
# tool was missing then, and builds it with a line on its progress every
# tenth of the way or 30 s; the full output (in build.log) only when the
# build fails.
# shellcheck source=tools/build_progress.sh
. "$here/tools/build_progress.sh"
build_dir() {
    local dir="$1" target="$2" preset="$3"
    step "Building ${dir#"$here"/} (preset $preset, target $target)"
    if [ ! -f "$dir/CMakeCache.txt" ] ||
        grep -q '^TERMIKA_[A-Z_]*:FILEPATH=.*-NOTFOUND$' "$dir/CMakeCache.txt"; then
        cmake --preset "$preset" -S "$here" -B "$dir" >/dev/null
    fi
    local status=0
    build_with_progress "$dir/build.log" "   %d %% (%d of %d steps), %d s" "$dir" --target "$target" ||
        cmake --build "$dir" --target "$target" || status=$?
    step_done
    return $status
}

# Every run and every row that skipped is named with its reason here, not
# only in the log: the real-window harness prints "SKIP <run> [<row>]: <reason>",
# Qt Test "SKIP   : Class::case(row) <reason>", which is put in the same form
# under its suite's name, and a run ctest counted as skipped without either
# is named too. As root there are none.
report_skips() {
    local dir="$1" log="$1/Testing/Temporary/LastTest.log" skips runs rows
    [ -f "$log" ] || return 0
    skips="$(awk '
        $1 ~ /^[0-9]+\/[0-9]+$/ && $2 == "Test:" { suite = $3; next }
        /^SKIP +: / {
            line = $0; sub(/^SKIP +: /, "", line); at = index(line, ") ")
            print "SKIP " suite " " substr(line, 1, at) ": " substr(line, at + 2); next }
        /^SKIP [^ ]/ { print }' "$log")"
    while read -r name; do
        grep -q "^SKIP ${name}[: ]" <<<"$skips" || skips+=$'\n'"SKIP $name: no reason given in its output"
    done < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$dir/Testing/ctest-output.txt" 2>/dev/null)
    skips="$(sed '/^$/d' <<<"$skips" | sort -u)"
    [ -n "$skips" ] || return 0
    runs="$(grep -c '^SKIP [^ ]*: ' <<<"$skips" || true)"
    rows="$(grep -vc '^SKIP [^ ]*: ' <<<"$skips" || true)"
    echo "   skipped: $runs runs, $rows rows (a run whose rows all skipped is listed with them):"
    sed 's/^/     /' <<<"$skips"
}

# ctest with its summary kept for report_skips.
run_ctest() {
    local dir="$1"
    shift
    mkdir -p "$dir/Testing"
    (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@" | tee Testing/ctest-output.txt)
}

step "Tests"
run_ctest "$build" || failed+=("tests")
report_skips "$build"
step_done

if build_dir "$asan" all asan; then
    step "Tests under AddressSanitizer and UBSan"
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}" \
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
        LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp}" \
        run_ctest "$asan" -LE 'wayland|crash' || failed+=("tests under sanitizers")
    report_skips "$asan"
    step_done
else
    failed+=("sanitizer build")
fi

# One fuzz target for its share of the time, with a working corpus and a
# crash directory of its own. New inputs go to the working corpus, which
# grows from run to run; the seed corpus in the source tree is only read.
fuzz_target() {
    local name="$1" max_len="$2" seconds="$3"
    local work="$fuzz/corpus/$name" crashes="$fuzz/crashes/$name/" log="$fuzz/$name.log"
    mkdir -p "$work" "$crashes"
    if ! "$fuzz/tests/fuzz/$name" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes" \
        "$work" "$here/tests/fuzz/corpus/$name" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "$name found a fault; the input is in $crashes, the whole log in $log;" \
            "ASAN_OPTIONS=malloc_context_size=30 $fuzz/tests/fuzz/$name INPUT replays it with the allocation's stack"
        return 1
    fi
    local done_line execs rate cov ft corp
    done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")"
    ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")"
    corp="$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$done_line")"
    echo "$name: ${execs} executions (${rate}/s), coverage ${cov} edges, ${ft} features, corpus ${corp}, no faults"
}

# The targets and their longest inputs, as tests/fuzz/CMakeLists.txt lists
# them; TERMIKA_FUZZ_SECONDS is shared among them equally.
if build_dir "$fuzz" fuzz_targets fuzz; then
    mapfile -t targets <"$fuzz/tests/fuzz/fuzz_targets.txt"
    per_target=$((fuzz_seconds / ${#targets[@]}))
    ((per_target > 0)) || per_target=1
    step "Fuzzing ${#targets[@]} targets for ${per_target} s each"
    for target in "${targets[@]}"; do
        read -r name max_len <<<"$target"
        fuzz_target "$name" "$max_len" "$per_target" || failed+=("fuzzing $name")
    done
    step_done
else
    failed+=("fuzzer build")
fi

if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "All tests passed ($SECONDS s)."
