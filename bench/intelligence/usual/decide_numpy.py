#!/usr/bin/env python3
"""The same decisions in NumPy, for a side-by-side timing with bench_usual_decisions --decide.

    bench_usual_decisions --write N /tmp/vectors.bin
    python3 decide_numpy.py /tmp/vectors.bin N

Reads the vectors that --write laid out, prepares them the same way (unit length, the mean
description taken away, unit length again), takes every similarity with one matrix product in
single precision, and then per file the mean of each folder's three best example similarities,
the half-and-half scores, the softmax at 0.05, the winner and the ranking. Prints the same line.
"""
import sys
import time

import numpy as np

DIMENSIONS, FOLDERS, FILES = 768, 20, 1000


def unit(matrix):
    norms = np.sqrt((matrix * matrix).sum(axis=1, keepdims=True, dtype=np.float32))
    return matrix / np.where(norms > 0, norms, np.float32(1))


def main():
    path, per_folder = sys.argv[1], int(sys.argv[2])
    rows = FOLDERS + FOLDERS * per_folder + FILES
    data = np.fromfile(path, dtype=np.float32, count=rows * DIMENSIONS).reshape(rows, DIMENSIONS)
    truth = np.fromfile(path, dtype=np.int32, offset=rows * DIMENSIONS * 4)
    descriptions = data[:FOLDERS]
    examples = data[FOLDERS:FOLDERS + FOLDERS * per_folder]
    files = data[FOLDERS + FOLDERS * per_folder:]

    start = time.perf_counter()
    centre = unit(descriptions).mean(axis=0, dtype=np.float32)
    prepared_descriptions = unit(unit(descriptions) - centre)
    prepared_examples = unit(unit(examples) - centre) if per_folder else None
    built = time.perf_counter()

    prepared_files = unit(unit(files) - centre)
    scores = (prepared_files @ prepared_descriptions.T).astype(np.float64)
    if per_folder:
        similarities = (prepared_files @ prepared_examples.T).astype(np.float64)
        best = -np.sort(-similarities.reshape(FILES, FOLDERS, per_folder), axis=2)[:, :, :3]
        scores = 0.5 * scores + 0.5 * best.mean(axis=2)
    exponents = np.exp((scores - scores.max(axis=1, keepdims=True)) / 0.05)
    probabilities = exponents / exponents.sum(axis=1, keepdims=True)
    winners = probabilities.argmax(axis=1)
    ranking = np.argsort(-probabilities, axis=1, kind="stable")
    end = time.perf_counter()

    print("examples per folder %d: engine built in %.2f ms, %d files decided in %.2f ms, %d right, "
          "checksum %d" % (per_folder, (built - start) * 1000, FILES, (end - built) * 1000,
                           int((winners == truth).sum()), int(ranking[:, 1].sum())))


if __name__ == "__main__":
    main()
