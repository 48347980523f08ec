#!/usr/bin/env python3
"""Lays out the duplicate-search benchmark tree: 20,000 files, about 2 GB, in 200 folders.

Kinds of files (deterministic for a given seed):
- a few hundred duplicate groups of 2 to 4 copies spread over the folders;
- many same-size non-duplicates: sets of 2 to 6 files of one size with random contents, and sets
  that share their first 64 KiB and differ only further on (as files with a common header do);
- files of unique sizes.
Usage: make_duplicates_tree.py FOLDER [--files N] [--bytes B] [--seed S]
"""
import argparse
import os
import random


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--bytes", type=int, default=2 * 1000 ** 3)
    parser.add_argument("--seed", type=int, default=2024)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    mean = args.bytes // args.files

    def size():
        # Log-uniform between 1 KB and about 20 times the mean, scaled to the mean afterwards.
        return max(1, int(rng.lognormvariate(0, 1.2) * mean / 2.05))

    specs = []  # (size, content key or None for random, shared-header key or None)
    groups = 300
    for g in range(groups):
        s = size()
        for _ in range(rng.randint(2, 4)):
            specs.append((s, ("dup", g), None))
    sets = 0
    while len(specs) < args.files * 0.45:
        s = size()
        header = ("head", sets) if sets % 4 == 0 and s > 70000 else None
        for _ in range(rng.randint(2, 6)):
            specs.append((s, None, header))
        sets += 1
    used = {s for s, _, _ in specs}
    while len(specs) < args.files:
        s = size()
        if s in used:
            continue
        used.add(s)
        specs.append((s, None, None))
    rng.shuffle(specs)
    total = sum(s for s, _, _ in specs)
    scale = args.bytes / total

    contents = {}
    headers = {}
    written = 0
    for i, (s, key, header) in enumerate(specs):
        s = max(1, int(s * scale)) if key is None and header is None else s
        folder = os.path.join(args.folder, "d%02d" % (i % 20), "e%02d" % ((i // 20) % 10))
        os.makedirs(folder, exist_ok=True)
        if key is not None:
            if key not in contents:
                contents[key] = os.urandom(s)
            data = contents[key]
        elif header is not None:
            if header not in headers:
                headers[header] = os.urandom(65536)
            data = headers[header] + os.urandom(s - 65536)
        else:
            data = os.urandom(s)
        with open(os.path.join(folder, "f%05d.bin" % i), "wb") as out:
            out.write(data)
        written += len(data)
    print("%d files, %d bytes, %d duplicate groups" % (len(specs), written, groups))


if __name__ == "__main__":
    main()
