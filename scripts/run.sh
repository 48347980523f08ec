#!/usr/bin/env bash
# Installs what Quorvane needs, builds a Release build and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF
cmake --build "$build" --target quorvane
exec "$build/src/app/quorvane" "$@"
