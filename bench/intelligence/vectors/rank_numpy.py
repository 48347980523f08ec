#!/usr/bin/env python3
"""The same ranking in NumPy, for a side-by-side timing with bench_vectors --rank.

    bench_vectors --write-rank /tmp/rank.bin
    python3 rank_numpy.py /tmp/rank.bin

Cosine similarity of each of the 1,000 vectors to the query in double precision, then a stable sort
by decreasing similarity; prints the same checksum of the order.
"""
import sys
import time

import numpy as np

DIMENSIONS, COUNT = 768, 1000


def main():
    data = np.fromfile(sys.argv[1], dtype="<f4").reshape(COUNT + 1, DIMENSIONS)
    start = time.perf_counter()
    query = data[0].astype(np.float64)
    vectors = data[1:].astype(np.float64)
    norms = np.sqrt((vectors * vectors).sum(axis=1)) * np.sqrt(query @ query)
    scores = np.where(norms > 0, (vectors @ query) / np.where(norms > 0, norms, 1), 0)
    order = np.argsort(-scores, kind="stable")
    milliseconds = (time.perf_counter() - start) * 1000
    checksum = int((np.arange(COUNT) * order).sum())
    print(f"{COUNT} ranked, checksum {checksum}, {milliseconds:.3f} ms")


main()
