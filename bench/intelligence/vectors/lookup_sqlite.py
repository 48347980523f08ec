#!/usr/bin/env python3
"""The same folder lookup in Python's sqlite3, for a side-by-side timing with bench_vectors --lookup.

    bench_vectors --prepare /tmp/vectors/Documents
    python3 lookup_sqlite.py /tmp/vectors/Documents

Lists the folder by name, takes each file's size and modification time (seconds since 2001, as the
cache keeps them), looks every file up in ../vecteurs.sqlite with one prepared statement inside one
read transaction, decodes each blob as little-endian float32, and prints the same line.
"""
import os
import sys
import time
from array import array
import sqlite3

REFERENCE_DATE = 978307200
MODEL = "e" * 64 + "/2"


def main():
    folder = sys.argv[1]
    database = sqlite3.connect(os.path.join(os.path.dirname(os.path.abspath(folder)), "vecteurs.sqlite"),
                               isolation_level=None)
    start = time.perf_counter()
    names = sorted(entry.name for entry in os.scandir(folder) if entry.is_file(follow_symlinks=False))
    vectors = []
    database.execute("BEGIN")
    for name in names:
        path = os.path.join(folder, name)
        status = os.stat(path, follow_symlinks=False)
        modified = status.st_mtime_ns // 1_000_000_000 - REFERENCE_DATE + (status.st_mtime_ns % 1_000_000_000) / 1e9
        row = database.execute(
            "SELECT vector FROM vector\nWHERE path = ? AND size = ? AND modified = ? AND model = ?",
            (path, status.st_size, modified, MODEL)).fetchone()
        if row is None:
            sys.exit(f"{path} not cached")
        vector = array("f")
        vector.frombytes(row[0][: len(row[0]) // 4 * 4])
        vectors.append(vector)
    database.execute("COMMIT")
    milliseconds = (time.perf_counter() - start) * 1000
    checksum = sum(float(v[0]) + float(v[-1]) for v in vectors if len(v))
    print(f"{len(vectors)} vectors, checksum {checksum:.4f}, {milliseconds:.1f} ms")


main()
