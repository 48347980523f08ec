#!/usr/bin/env bash
# Configures the Release build (build/release) that scripts/run.sh starts and scripts/test.sh tests.
# Both go through here so they share one CMake cache: the tests run on the compile flags users get,
# and neither command reconfigures what the other built. Benchmarks live in the Debug build only, and
# the tests here are those that only an uninstrumented build can judge (QUORVANE_TEST_SCOPE): the
# Debug build runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_SANITIZE=OFF \
    -DQUORVANE_TESTS=ON -DQUORVANE_TEST_SCOPE=release -DQUORVANE_BENCH=OFF -DQUORVANE_VALGRIND=ON
