#!/usr/bin/env bash
# Runs scripts/install-deps.sh, as both set-up commands do, against stand-ins for dpkg-query (every
# listed package installed), apt-get (records what it is asked and installs npm when asked) and sudo,
# on a PATH without this machine's own npm, and checks what it installs and what fetch-llama.sh then
# finds: Debian's npm where no npm command exists, and nothing where Node.js brings its own npm,
# which is kept.
#   check-install-deps.sh SOURCE_DIR
set -eu
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
faults=0

# The tools the script and the stand-ins use, alone on the PATH.
mkdir -p "$work/tools"
for tool in bash env grep dirname id cat mkdir chmod; do
    ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
cat > "$work/tools/dpkg-query" <<'EOF'
#!/usr/bin/env bash
printf 'install ok installed'
EOF
cat > "$work/tools/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
# apt-get: notes each call; "install … npm" puts an npm command where Debian's goes.
cat > "$work/tools/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >> "$WORK/apt.log"
if [[ "$*" == *install*" npm"* ]]; then
    mkdir -p "$WORK/debian/bin"
    printf '#!/usr/bin/env bash\n' > "$WORK/debian/bin/npm"
    chmod +x "$WORK/debian/bin/npm"
fi
EOF
chmod +x "$work/tools/dpkg-query" "$work/tools/sudo" "$work/tools/apt-get"

# One case: the script beside the real package list, with a fetch-llama.sh that notes the npm it finds.
run_case() {
    local name="$1" node_bin="$2" expect_apt="$3" expect_npm="$4"
    local scripts="$work/$name/scripts"
    mkdir -p "$scripts"
    cp "$source_dir/scripts/install-deps.sh" "$source_dir/scripts/debian-packages.txt" "$scripts/"
    printf '#!/usr/bin/env bash\ncommand -v npm > "%s/fetch.log" || echo none > "%s/fetch.log"\n' \
        "$work/$name" "$work/$name" > "$scripts/fetch-llama.sh"
    rm -rf "$work/debian" "$work/apt.log"
    touch "$work/apt.log"
    local path="$work/tools:$work/debian/bin"
    [[ -n "$node_bin" ]] && path="$node_bin:$path"
    if ! WORK="$work" PATH="$path" bash "$scripts/install-deps.sh" > "$work/$name/out.log" 2>&1; then
        echo "$name: install-deps.sh failed:"
        cat "$work/$name/out.log"
        faults=$((faults + 1))
        return
    fi
    local installs
    installs="$(grep -c ' install ' "$work/apt.log" || true)"
    if [[ "$expect_apt" == none && "$installs" != 0 ]]; then
        echo "$name: apt-get was asked to install: $(cat "$work/apt.log")"
        faults=$((faults + 1))
    fi
    if [[ "$expect_apt" != none ]] && ! grep -q " install .* $expect_apt\b" "$work/apt.log"; then
        echo "$name: apt-get did not install $expect_apt: [$(cat "$work/apt.log")]"
        faults=$((faults + 1))
    fi
    if [[ "$(cat "$work/$name/fetch.log")" != "$expect_npm" ]]; then
        echo "$name: fetch-llama.sh found npm at $(cat "$work/$name/fetch.log"), not $expect_npm"
        faults=$((faults + 1))
    fi
}

# A fresh Debian 12: no Node.js, so no npm: Debian's npm (which brings Node.js) is installed.
run_case fresh "" npm "$work/debian/bin/npm"
# Node.js installed otherwise (a tarball, nvm, another repository) carries its npm: it is kept.
mkdir -p "$work/node/bin"
printf '#!/usr/bin/env bash\n' > "$work/node/bin/npm"
chmod +x "$work/node/bin/npm"
run_case own-npm "$work/node/bin" none "$work/node/bin/npm"

echo "$faults faults"
exit $((faults > 0))
