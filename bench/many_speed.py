"""Analyses per second from Python against the library's own in the same run: mphi.sweep
(one section, many loads) and mphi.analyse_many (many sections), on 1, 2, 4, ... and every
core, beside the library alone on the same threads over the same analyses (the C++ loop,
nothing kept); and the memory kept per load by a Sweep.

    PYTHONPATH=build/python /usr/bin/python3 bench/many_speed.py [seconds per figure]
"""

import os
import pathlib
import sys
import time
import tracemalloc

import numpy as np

import mphi
from mphi import _mphi

ROOT = pathlib.Path(__file__).resolve().parents[1]


def best_times(library, python, seconds):
    """The best time of each, run in turn until the time is up, so that both meet the same
    load of the machine."""
    best_library = best_python = float("inf")
    deadline = time.perf_counter() + seconds
    while True:
        best_library = min(best_library, library())
        start = time.perf_counter()
        python()
        best_python = min(best_python, time.perf_counter() - start)
        if time.perf_counter() > deadline:
            return best_library, best_python


def kept_per_load(section, load, n=20000):
    loads = np.full(n, load)
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        kept = mphi.sweep(section, loads)
        return (tracemalloc.get_traced_memory()[0] - before) / n, kept
    finally:
        tracemalloc.stop()


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 2.0
    cores = len(os.sched_getaffinity(0))
    counts = sorted({min(2 ** k, cores) for k in range(8)} | {cores})
    examples = [mphi.read_input(folder / "input_2.txt")
                for folder in sorted((ROOT / "examples").iterdir())
                if (folder / "input_2.txt").exists()]
    print(f"analyses per second, best of repeated timings over {seconds:g} s; {cores} cores")
    print("sweep: each example under its load; analyse_many: the examples in turn, "
          "the library: the same analyses in its own C++ loop")
    print(f"{'threads':>7} {'library':>9} {'sweep':>9} {'ratio':>6} "
          f"{'library':>9} {'analyse_many':>13} {'ratio':>6}")
    for threads in counts:
        n = 40 * threads
        section, load = examples[0]
        one = [section._input(load)] * n
        lib, py = best_times(lambda: _mphi.time_library(one, threads),
                             lambda: mphi.sweep(section, [load] * n, threads=threads), seconds)
        lib_sweep, swept = n / lib, n / py
        sections = [examples[i % len(examples)][0] for i in range(n)]
        loads = [examples[i % len(examples)][1] for i in range(n)]
        inputs = [s._input(v) for s, v in zip(sections, loads)]
        lib, py = best_times(lambda: _mphi.time_library(inputs, threads),
                             lambda: mphi.analyse_many(sections, loads, threads=threads), seconds)
        lib_many, many = n / lib, n / py
        print(f"{threads:7d} {lib_sweep:9.0f} {swept:9.0f} {swept / lib_sweep:6.2f} "
              f"{lib_many:9.0f} {many:13.0f} {many / lib_many:6.2f}")
    section, load = examples[0]
    per_load, _ = kept_per_load(section, 0.0)
    print(f"memory kept per load by a Sweep of 20000 loads (results not asked for): "
          f"{per_load:.0f} bytes")


if __name__ == "__main__":
    main()
