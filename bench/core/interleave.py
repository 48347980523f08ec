#!/usr/bin/env python3
"""Times whole processes run in turn, so that a change in the machine's load falls on all of them.

Usage: interleave.py ROUNDS NAME=COMMAND...
Each command runs twice as a warm-up, then once per round, the order reversed every other round;
its output is thrown away. Prints, for each name, the median wall time (with the quartiles) and the
median processor time (user and system, from wait4) of its runs.
"""
import os
import shlex
import statistics
import sys
import time


def main():
    rounds = int(sys.argv[1])
    commands = [argument.split("=", 1) for argument in sys.argv[2:]]
    results = {name: ([], []) for name, _ in commands}
    devnull = os.open(os.devnull, os.O_WRONLY)

    def run(argv):
        # posix_spawn rather than fork: copying this interpreter's memory would be timed too.
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
        _, _, usage = os.wait4(pid, 0)
        return time.perf_counter() - start, usage.ru_utime + usage.ru_stime

    for _ in range(2):
        for _, command in commands:
            run(shlex.split(command))
    for r in range(rounds):
        for name, command in commands if r % 2 == 0 else commands[::-1]:
            wall, cpu = run(shlex.split(command))
            results[name][0].append(wall)
            results[name][1].append(cpu)
    for name, _ in commands:
        walls, cpus = results[name]
        q = statistics.quantiles(walls, n=4)
        print(f"{name}: wall {statistics.median(walls) * 1000:.1f} ms (q1 {q[0] * 1000:.1f} "
              f"q3 {q[2] * 1000:.1f}) cpu {statistics.median(cpus) * 1000:.1f} ms")


if __name__ == "__main__":
    main()
