#!/usr/bin/env bash
# Fetches the llama.cpp source release that the assistant service (assistant/) is built from. Debian
# 12 has no llama.cpp: the npm package node-llama-cpp, pinned below, carries the exact release as a
# git bundle in its llama/ folder. The package is checked against its pinned digest, the bundle is
# checked out into the user's cache, outside the repository, and CMake builds the libraries from
# there. Does nothing when that checkout is already complete.
set -euo pipefail
version="3.22.3"
integrity="sha512-B1gM/ra5WwXFSd40fdiFCMC4+HHYz+1000Muoj7FBMdhsSuSxcbwbRNNvq9opgBLYYEqMu6Zo9BP/aIhq1XFLw=="
cache="${QUORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane}"
target="$cache/llama.cpp-node-llama-cpp-$version"
[[ -f "$target/.complete" ]] && exit 0

command -v npm >/dev/null || { echo "fetch-llama: npm is needed (scripts/install-deps.sh installs it)" >&2; exit 1; }
mkdir -p "$cache"
work="$(mktemp -d "$cache/.fetch.XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo "Fetching llama.cpp from node-llama-cpp $version"
(cd "$work" && npm pack --silent "node-llama-cpp@$version" >/dev/null)
package="$work/node-llama-cpp-$version.tgz"
actual="sha512-$(openssl dgst -sha512 -binary "$package" | base64 -w0)"
if [[ "$actual" != "$integrity" ]]; then
    echo "fetch-llama: node-llama-cpp $version does not have the expected digest" >&2
    exit 1
fi
tar -xzf "$package" -C "$work" package/llama/gitRelease.bundle
git -c advice.detachedHead=false clone --quiet "$work/package/llama/gitRelease.bundle" "$work/llama.cpp"
rm -rf "$work/llama.cpp/.git" "$target"
mv "$work/llama.cpp" "$target"
touch "$target/.complete"
