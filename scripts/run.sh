#!/usr/bin/env bash
# Installs what Quorvane needs, builds a Release build and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="$root/build/release"
bash "$root/scripts/configure-release.sh"
cmake --build "$build" --target quorvane quorvane-assistant
exec "$build/src/app/quorvane" "$@"
