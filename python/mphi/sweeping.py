"""Load sweeps: one section under many axial loads, analysed on C++ threads."""

import math
import os
import sys

import numpy as np

from . import _mphi
from .core import Result, _outcome

__all__ = ["Sweep", "sweep"]


def _all_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # not on Linux
        return os.cpu_count() or 1


def _progress_bar(n):
    """A tqdm bar that shows itself once the sweep has run a second, on a terminal only;
    None without tqdm."""
    if not sys.stderr.isatty():
        return None
    try:
        from tqdm import tqdm
    except ImportError:
        return None
    return tqdm(total=n, delay=1.0, unit="load", leave=False)


class Sweep:
    """The analyses of one section under many axial loads, one entry per load.

    Numeric arrays (NaN where the load could not be analysed, and in the cracking arrays
    where there is no cracking point): axial_load kN, cracking_moment kN·m,
    cracking_curvature 1/mm, yield_moment kN·m, yield_curvature 1/mm, effective_stiffness
    kN·m². governs: "steel", "concrete" or None; error: the code ("M6300") or None;
    results: the Result of each load, or the AnalysisError / InputError it raised.
    """

    def __init__(self, section, axial_loads, outcomes):
        self.section = section
        self.axial_load = np.array(axial_loads, dtype=float)
        self.results = outcomes
        n = len(outcomes)
        columns = {name: np.full(n, math.nan) for name in (
            "cracking_moment", "cracking_curvature", "yield_moment", "yield_curvature",
            "effective_stiffness")}
        self.governs = np.full(n, None, dtype=object)
        self.error = np.full(n, None, dtype=object)
        for i, outcome in enumerate(outcomes):
            if not isinstance(outcome, Result):
                self.error[i] = outcome.code
                continue
            if outcome.cracking is not None:
                columns["cracking_moment"][i] = outcome.cracking.moment
                columns["cracking_curvature"][i] = outcome.cracking.curvature
            columns["yield_moment"][i] = outcome.yield_point.moment
            columns["yield_curvature"][i] = outcome.yield_point.curvature
            columns["effective_stiffness"][i] = outcome.effective_stiffness
            self.governs[i] = outcome.yield_point.governs
        for name, values in columns.items():
            setattr(self, name, values)

    @property
    def axial_load_ratio(self):
        """N / (fc b h) of each load, as the analysis forms it."""
        return np.array([_mphi.axial_load_ratio(self.section._input(load)) for load in self.axial_load])

    def __len__(self):
        return len(self.results)

    def __repr__(self):
        failed = sum(e is not None for e in self.error)
        return f"Sweep({len(self)} loads, {failed} failed)"


def sweep(section, axial_loads, threads=None):
    """Analyses section under every axial load (kN) on `threads` C++ threads (all cores
    by default) and returns a Sweep. A failed load does not stop the sweep. Each entry is
    bit for bit what analyse(section, load) gives."""
    loads = [float(v) for v in np.ravel(np.asarray(axial_loads, dtype=float))]
    threads = _all_cores() if threads is None else int(threads)
    if threads < 1:
        raise ValueError("threads must be at least 1")
    bar = _progress_bar(len(loads))
    progress = None if bar is None else (lambda done: bar.update(done - bar.n))
    try:
        raws = _mphi.sweep(section._input(0.0), loads, threads, progress, section._row_count_error)
    finally:
        if bar is not None:
            bar.close()
    outcomes = [_outcome(raw, section, load) for raw, load in zip(raws, loads)]
    return Sweep(section, loads, outcomes)
