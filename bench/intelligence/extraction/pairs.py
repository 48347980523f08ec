#!/usr/bin/env python3
"""Times two commands as whole processes in turn (A B, B A, A B …), one hyperfine run each, so that a
machine whose load changes weighs on both alike. Prints the medians of each and the median of the
run-by-run ratios A/B.

    python3 pairs.py [--pairs N] [--ignore-failure] "COMMAND A" "COMMAND B"
"""
import argparse
import json
import statistics
import subprocess
import tempfile


def run(command, ignore_failure):
    with tempfile.NamedTemporaryFile(suffix=".json") as export:
        options = ["-i"] if ignore_failure else []
        subprocess.run(["hyperfine", "-N", "-r", "1", "--style", "none", "--export-json", export.name,
                        *options, command], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        result = json.load(open(export.name))["results"][0]
        return result["times"][0], result["user"] + result["system"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=30)
    parser.add_argument("--ignore-failure", action="store_true")
    parser.add_argument("a")
    parser.add_argument("b")
    arguments = parser.parse_args()
    # One warm-up run of each.
    run(arguments.a, arguments.ignore_failure)
    run(arguments.b, arguments.ignore_failure)
    a, b = [], []
    for pair in range(arguments.pairs):
        order = [(arguments.a, a), (arguments.b, b)]
        for command, times in order if pair % 2 == 0 else reversed(order):
            times.append(run(command, arguments.ignore_failure))
    for name, times in (("A", a), ("B", b)):
        print(f"{name}: {statistics.median(t[0] for t in times) * 1000:.1f} ms wall, "
              f"{statistics.median(t[1] for t in times) * 1000:.1f} ms CPU")
    wall = statistics.median(x[0] / y[0] for x, y in zip(a, b))
    cpu = statistics.median(x[1] / y[1] for x, y in zip(a, b))
    print(f"A/B: {wall:.3f} wall, {cpu:.3f} CPU (median of {arguments.pairs} run-by-run ratios)")


main()
