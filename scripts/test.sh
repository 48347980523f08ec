#!/usr/bin/env bash
# Installs what Quorvane needs, checks that every C++ file is clang-format clean, and runs every
# test in two builds:
# - a Debug build with AddressSanitizer and UBSan (build/debug-asan);
# - the Release build that scripts/run.sh starts (build/release, no sanitizers), where the tests of
#   the views that animate run under valgrind's memcheck (it sees memory faults inside Qt itself,
#   which the sanitizers do not instrument) and the end-to-end tests start the real programs.
# Both suites run even when the format check or the first suite fails; the script fails when any does.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
status=0
bash "$root/scripts/check-format.sh" || status=1
# ccache keys on paths relative to the checkout, so a fresh clone reuses what an earlier one compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
debug="$root/build/debug-asan"
release="$root/build/release"
# The project's libraries are shared in this build, so that each test program links in a moment, and
# the debug information is line tables only (-g1): enough for the sanitizers' stack traces, a
# fraction of the size to write and link.
cmake -S "$root" -B "$debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON -DQUORVANE_SHARED_LIBS=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
cmake --build "$debug"
bash "$root/scripts/configure-release.sh"
cmake --build "$release"
export QT_QPA_PLATFORM=offscreen
# The sanitizer's record of dynamic thread-local blocks goes wrong once many libraries with
# thread-local data are opened at run time (the media plug-ins bring in a score of them): at exit its
# leak check reads a block that is not one and the whole check dies ("Tracer caught signal 11").
# Without that record the check still scans every thread's stack and static thread-local data.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Runs one suite. A test that fails is run once more, since the desktop tests share a loaded machine
# with the rest. Every failure, even one the second run did not repeat, is summed up at the end of the
# command, where a shortened log still shows it: what failed, then a banner naming each test that
# passed only when run again, with what its first run said. A memory report from the sanitizers or
# memcheck in such a first run fails the command all the same, as no retry makes it untrue; a first
# run that failed only on its own checks (a desktop test outpaced on the loaded machine) stands out
# in the banner without failing it. Long outputs lose their middle, so that both what a test did
# first and the report at its end stay.
summary="$(mktemp)"
trap 'rm -f "$summary"' EXIT
suite() {
    local dir="$1" timeout="$2" log name
    shift 2
    name="$(basename "$dir")"
    log="$(mktemp)"
    local rc=0
    (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout "$timeout" --repeat until-pass:2 \
        --test-output-truncation middle "$@") 2>&1 | tee "$log" || rc=1
    if grep -qE '\*\*\*(Failed|Exception|Timeout)|Failed +[0-9.]+ sec' "$log"; then
        echo "==== $name: what failed"
        grep -E '\*\*\*(Failed|Exception|Timeout)|^FAIL!|^   Loc:|^   Actual|^   Expected|ERROR: (Address|Leak)Sanitizer|runtime error:|^SUMMARY:|Invalid (read|write)|definitely lost' "$log" || true
    fi >>"$summary"
    if [ -f "$dir/Testing/Temporary/LastTest.log" ]; then
        awk -v suite="$name" -v status="$log" -f "$root/scripts/retried-tests.awk" \
            "$dir/Testing/Temporary/LastTest.log" >>"$summary" || rc=1
    fi
    rm -f "$log"
    return "$rc"
}
suite "$debug" 600 || status=1
# The Release build keeps the tests labelled "release" (scripts/configure-release.sh).
suite "$release" 900 -L '^release$' || status=1
cat "$summary"
exit "$status"
