#!/usr/bin/env bash
# Times two commands as whole processes in turn (A B A B …) with hyperfine, one run of each at a time
# after a warm-up of each, their output fed through a pipe and thrown away, and prints the median
# wall and processor time of each and the median of the run-by-run ratios A/B. In turn, so that a
# change in the machine's load weighs on both alike.
#   bash bench/execution/pairs.sh PAIRS "COMMAND A" "COMMAND B"
set -euo pipefail
pairs="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
hyperfine -N --output=pipe --warmup 1 --runs 1 --export-json "$work/warm-a.json" "$2" >/dev/null
hyperfine -N --output=pipe --warmup 1 --runs 1 --export-json "$work/warm-b.json" "$3" >/dev/null
for i in $(seq "$pairs"); do
    hyperfine -N --output=pipe --runs 1 --export-json "$work/a-$i.json" "$2" >/dev/null
    hyperfine -N --output=pipe --runs 1 --export-json "$work/b-$i.json" "$3" >/dev/null
done
python3 - "$work" "$pairs" <<'PY'
import json, statistics, sys
work, pairs = sys.argv[1], int(sys.argv[2])
def run(name):
    result = json.load(open(f"{work}/{name}.json"))["results"][0]
    return result["mean"], result["user"] + result["system"], result["command"]
a = [run(f"a-{i}") for i in range(1, pairs + 1)]
b = [run(f"b-{i}") for i in range(1, pairs + 1)]
for label, runs in (("A", a), ("B", b)):
    print(f"{label}: wall {statistics.median(r[0] for r in runs):.3f} s, CPU {statistics.median(r[1] for r in runs):.3f} s"
          f" (wall {min(r[0] for r in runs):.3f}-{max(r[0] for r in runs):.3f})  {runs[0][2]}")
print(f"A/B: wall {statistics.median(x[0] / y[0] for x, y in zip(a, b)):.3f}, CPU {statistics.median(x[1] / y[1] for x, y in zip(a, b)):.3f}")
PY
