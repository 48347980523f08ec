#!/usr/bin/env bash
# Runs the in-process cases of two builds of bench_executor in turn (A B A B …), each run once per
# round, and prints for each build the median real and processor time of the journalled runs, the
# median of the bare loop, and the median of the round-by-round ratios journalled / bare. In turn, so
# that a change in the machine's load weighs on both alike. The environment (QUORVANE_BENCH_DIR,
# QUORVANE_BENCH_JOURNAL_DIR) applies to both.
#   bash bench/execution/in_process_pairs.sh ROUNDS BENCH_EXECUTOR_A BENCH_EXECUTOR_B
set -euo pipefail
rounds="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for i in $(seq "$rounds"); do
    "$2" --benchmark_out="$work/A-$i.json" --benchmark_out_format=json >/dev/null 2>&1
    "$3" --benchmark_out="$work/B-$i.json" --benchmark_out_format=json >/dev/null 2>&1
done
python3 - "$work" "$rounds" "$2" "$3" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
for side, command in (("A", sys.argv[3]), ("B", sys.argv[4])):
    runs = []
    for i in range(1, rounds + 1):
        benchmarks = json.load(open(f"{work}/{side}-{i}.json"))["benchmarks"]
        runs.append({b["name"].split("/")[0]: (b["real_time"], b["cpu_time"]) for b in benchmarks})
    print(f"{side}: {command}")
    for kind in ("Moves", "Renames"):
        journalled = [run[f"BM_Journalled{kind}"] for run in runs]
        bare = [run[f"BM_BareRenameat2{kind}"] for run in runs]
        print(f"  {kind.lower()}: journalled {statistics.median(r for r, _ in journalled):.1f} ms"
              f" (CPU {statistics.median(c for _, c in journalled):.1f}),"
              f" bare {statistics.median(r for r, _ in bare):.2f} ms,"
              f" ratio {statistics.median(j[0] / b[0] for j, b in zip(journalled, bare)):.2f}")
PY
