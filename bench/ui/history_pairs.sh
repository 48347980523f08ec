#!/usr/bin/env bash
# Runs modes of two builds of bench_history in turn (A B A B …), each on its own copy of one grown
# journal (FOLDER/A.sqlite and FOLDER/B.sqlite, copied from FOLDER/grown.sqlite when missing), and
# prints the median of every time each mode printed, for each build. In turn, so that a change in the
# machine's load weighs on both alike.
#   bash bench/ui/history_pairs.sh ROUNDS BENCH_HISTORY_A BENCH_HISTORY_B FOLDER MODE...
# Grow the journal once with the build before a change of the journal's schema (a build after it
# would make its indexes at the growth's first opening):
#   BENCH_HISTORY_A --grow FOLDER/grown.sqlite 3000 1000000
# The first opening of B.sqlite by a build that adds indexes makes them: time it alone first with
# `BENCH_HISTORY_B FOLDER/B.sqlite start`.
set -euo pipefail
rounds="$1" a="$2" b="$3" folder="$4"
shift 4
for side in A B; do
    [[ -e "$folder/$side.sqlite" ]] || cp "$folder/grown.sqlite" "$folder/$side.sqlite"
done
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for i in $(seq "$rounds"); do
    for mode in "$@"; do
        echo "A $mode: $("$a" "$folder/A.sqlite" "$mode" 2>/dev/null | tr '\n' ' ')" >>"$out"
        echo "B $mode: $("$b" "$folder/B.sqlite" "$mode" 2>/dev/null | tr '\n' ' ')" >>"$out"
    done
done
python3 - "$out" <<'PY'
import collections, re, statistics, sys
times = collections.defaultdict(list)
for line in open(sys.argv[1]):
    side, mode, rest = re.match(r"(A|B) (\S+): (.*)", line).groups()
    for name, value in re.findall(r"([a-z][a-z0-9 \-]*?): ([0-9.]+) ms", rest):
        times[(mode, name.strip(), side)].append(float(value))
for mode, name in sorted({(m, n) for m, n, _ in times}):
    a, b = times[(mode, name, "A")], times[(mode, name, "B")]
    print(f"{mode} / {name}: A {statistics.median(a):.1f} ms, B {statistics.median(b):.1f} ms"
          f" ({len(a)} and {len(b)} runs)")
PY
