#!/usr/bin/env python3
"""Runs a command and samples the memory of its process tree until it ends, then prints each
process's peak: its resident pages of its own (anonymous and file-backed, /proc/PID/status RssAnon
and RssFile) plus the memory files it holds open or has mapped (the pages they hold, whether or not
they are mapped anywhere: a picture written into a memory file is in no process's resident size),
and the same over the whole tree at its peak (a memory file that two processes hold counted once).

    python3 bench/execution/tree_memory.py [--every MS] -- COMMAND [ARG ...]
"""
import argparse
import os
import subprocess
import sys
import time


def kilobytes(status, field):
    for line in status.splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def memory_files(pid):
    """The memory files the process holds open or has mapped: their pages in kB, by file."""
    seen = {}
    paths = []
    try:
        paths += [os.path.join(f"/proc/{pid}/fd", fd) for fd in os.listdir(f"/proc/{pid}/fd")]
    except OSError:
        pass
    try:
        paths += [os.path.join(f"/proc/{pid}/map_files", m) for m in os.listdir(f"/proc/{pid}/map_files")]
    except OSError:
        pass
    for path in paths:
        try:
            if not os.readlink(path).startswith("/memfd:"):
                continue
            info = os.stat(path)
        except OSError:
            continue
        seen[(info.st_dev, info.st_ino)] = info.st_blocks * 512 // 1024
    return seen


def tree(root):
    pids, todo = [], [root]
    while todo:
        pid = todo.pop()
        pids.append(pid)
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/children") as children:
                    todo += [int(child) for child in children.read().split()]
        except OSError:
            pass
    return pids


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--every", type=float, default=2.0, help="milliseconds between samples")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    process = subprocess.Popen(command)
    peaks, names, tree_peak = {}, {}, 0
    while process.poll() is None:
        total, tree_files = 0, {}
        for pid in tree(process.pid):
            try:
                with open(f"/proc/{pid}/status") as status:
                    text = status.read()
            except OSError:
                continue
            own = kilobytes(text, "RssAnon") + kilobytes(text, "RssFile")
            held = memory_files(pid)
            tree_files.update(held)
            files = sum(held.values())
            names[pid] = text.split("\n", 1)[0].split(":", 1)[1].strip()
            if own + files > sum(peaks.get(pid, (0, 0))):
                peaks[pid] = (own, files)
            total += own
        tree_peak = max(tree_peak, total + sum(tree_files.values()))
        time.sleep(args.every / 1000)
    for pid, (own, files) in sorted(peaks.items()):
        print(f"{names[pid]} ({pid}): peak {(own + files) / 1024:.1f} MiB = resident {own / 1024:.1f} MiB"
              f" + memory files {files / 1024:.1f} MiB", file=sys.stderr)
    print(f"the whole tree at its peak: {tree_peak / 1024:.1f} MiB", file=sys.stderr)
    return process.returncode


if __name__ == "__main__":
    sys.exit(main())
