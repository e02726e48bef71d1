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
#   3. the loader's libFuzzer target for a bounded time, about a minute, and
#      the one of the start's recognition of a cut rewrite for 45 s
#      (build-fuzz/, clang), their executions and coverage reported at the end.
# Every step runs even when an earlier one failed; the exit status tells
# whether all passed. TERMIKA_FUZZ_SECONDS changes the loader's fuzzing time. The
# build directories are configured from CMakePresets.json (default, asan,
# fuzz); each step says when it starts and how long it took.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${TERMIKA_BUILD_DIR:-$here/build}"
asan="$here/build-asan"
fuzz="$here/build-fuzz"
fuzz_seconds="${TERMIKA_FUZZ_SECONDS:-60}"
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
# tool was missing then, and builds it quietly; the full output only when
# the quiet build fails.
build_dir() {
    local dir="$1" target="$2" preset="$3"
    step "Building ${dir#"$here"/}"
    if [ ! -f "$dir/CMakeCache.txt" ] ||
        grep -q '^TERMIKA_[A-Z_]*:FILEPATH=.*-NOTFOUND$' "$dir/CMakeCache.txt"; then
        cmake --preset "$preset" -S "$here" -B "$dir" >/dev/null
    fi
    local status=0
    cmake --build "$dir" --target "$target" -- --quiet >/dev/null 2>&1 ||
        cmake --build "$dir" --target "$target" || status=$?
    step_done
    return $status
}

# A case that skips (it needs root) is named with its reason here, not only
# in the log; as root there are none.
report_skips() {
    local log="$1/Testing/Temporary/LastTest.log" skips
    [ -f "$log" ] || return 0
    skips="$(grep -E '^SKIP(PED)? ' "$log" | sort -u || true)"
    if [ -n "$skips" ]; then
        echo "   skipped ($(wc -l <<<"$skips") cases):"
        sed 's/^/     /' <<<"$skips"
    fi
}

step "Tests"
(cd "$build" && ctest --output-on-failure -j "$jobs") || failed+=("tests")
report_skips "$build"
step_done

if build_dir "$asan" all asan; then
    step "Tests under AddressSanitizer and UBSan"
    (cd "$asan" &&
        ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}" \
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
        LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp}" \
        ctest --output-on-failure -j "$jobs" -LE 'wayland|crash') || failed+=("tests under sanitizers")
    report_skips "$asan"
    step_done
else
    failed+=("sanitizer build")
fi

# Fuzzes one target for a bounded time: new inputs go to its working
# corpus, which grows from run to run; its seed corpus in the source tree
# is only read.
fuzz_target() {
    local name="$1" seconds="$2" max_len="$3" seeds="$4"
    step "Fuzzing ${name#fuzz_} for ${seconds} s"
    mkdir -p "$fuzz/corpus-$name" "$fuzz/crashes"
    local log="$fuzz/$name.log"
    if "$fuzz/tests/fuzz/$name" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$fuzz/crashes/" \
        "$fuzz/corpus-$name" "$seeds" >"$log" 2>&1; then
        local done_line execs rate cov ft corp
        done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
        execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
        rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
        cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")"
        ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")"
        corp="$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$done_line")"
        echo "$name: ${execs} executions (${rate}/s), coverage ${cov} edges, ${ft} features, corpus ${corp}, no faults"
    else
        tail -n 60 "$log"
        echo "$name found a fault; the input is in $fuzz/crashes/, the whole log in $log;" \
            "ASAN_OPTIONS=malloc_context_size=30 $fuzz/tests/fuzz/$name INPUT replays it with the allocation's stack"
        failed+=("fuzzing ${name#fuzz_}")
    fi
    step_done
}

if build_dir "$fuzz" fuzz_loader fuzz && build_dir "$fuzz" fuzz_cut_rewrite fuzz; then
    # Inputs up to a little more than the field reader's 64 KiB cap on a
    # field, which one seed goes beyond.
    fuzz_target fuzz_loader "$fuzz_seconds" 72000 "$here/tests/fuzz/corpus"
    # Old and new contents up to 4 KiB each and the script of the cut.
    fuzz_target fuzz_cut_rewrite 45 12000 "$here/tests/fuzz/corpus_cut_rewrite"
else
    failed+=("fuzzer build")
fi

if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "All tests passed ($SECONDS s)."
