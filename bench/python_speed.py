"""Analyses per second from Python, for each shipped example: the library alone (the C++
loop of a sweep without the Python layer's results, on one thread and on all cores), one
mphi.analyse at a time, and mphi.sweep on all cores.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_speed.py [seconds per figure]
"""

import os
import pathlib
import sys
import time

import mphi
from mphi import _mphi

ROOT = pathlib.Path(__file__).resolve().parents[1]


def rate(run, count, seconds):
    """Analyses per second: the best of repeated timings of `run` (count analyses each)."""
    best = float("inf")
    deadline = time.perf_counter() + seconds
    while True:
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
        if time.perf_counter() > deadline:
            return count / best


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 2.0
    cores = len(os.sched_getaffinity(0))
    print(f"analyses per second, best of repeated timings over {seconds:g} s; {cores} cores")
    print(f"{'example':34} {'library, 1 thread':>18} {'mphi.analyse':>13} "
          f"{'library, all cores':>19} {'mphi.sweep, all cores':>22}")
    for folder in sorted((ROOT / "examples").iterdir()):
        section, load = mphi.read_input(folder / "input_2.txt")
        raw = section._input(load)
        n = 200
        library = rate(lambda: _mphi.sweep(raw, [load] * n, 1), n, seconds)
        one_at_a_time = rate(lambda: [mphi.analyse(section, load) for _ in range(n)], n, seconds)
        many = 50 * cores
        library_all = rate(lambda: _mphi.sweep(raw, [load] * many, cores), many, seconds)
        swept = rate(lambda: mphi.sweep(section, [load] * many), many, seconds)
        print(f"{folder.name:34} {library:18.0f} {one_at_a_time:13.0f} {library_all:19.0f} {swept:22.0f}")


if __name__ == "__main__":
    main()
