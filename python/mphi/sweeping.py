"""Load sweeps and many sections: analyses on C++ threads, their numbers straight into
numpy arrays."""

import collections.abc
import math
import os
import sys

import numpy as np

from . import _mphi
from ._arguments import array_of_numbers, count
from .core import Section, _outcome

__all__ = ["Sweep", "Analyses", "sweep", "analyse_many"]


def _all_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # not on Linux
        return os.cpu_count() or 1


def _threads(threads):
    threads = _all_cores() if threads is None else count(threads, "threads")
    if threads < 1:
        raise ValueError("threads must be at least 1")
    # The library starts no more threads than there are pieces of work; beyond an int the
    # count is no count of threads.
    return min(threads, 2 ** 31 - 1)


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


def _with_progress_bar(n, run):
    bar = _progress_bar(n)
    progress = None if bar is None else (lambda done: bar.update(done - bar.n))
    try:
        return run(progress)
    finally:
        if bar is not None:
            bar.close()


_GOVERNS = np.array([None, "steel", "concrete"], dtype=object)


class _LazyResults(collections.abc.Sequence):
    """The Result of each analysis (or the AnalysisError / InputError it raised), made when
    first asked for by analysing that one section again: the same bits, since an analysis
    depends on its section and load alone. The arrays keep nothing else of an analysis."""

    def __init__(self, section_of, axial_loads, materials):
        self._section_of = section_of
        self._loads = axial_loads
        self._materials = materials
        self._made = {}

    def __len__(self):
        return len(self._loads)

    def __getitem__(self, i):
        if isinstance(i, slice):
            return [self[k] for k in range(*i.indices(len(self)))]
        i = range(len(self))[i]
        if i not in self._made:
            section, load = self._section_of(i), float(self._loads[i])
            raw = section._input(load)
            m = self._materials
            errors = section._row_count_error
            self._made[i] = _outcome(_mphi.analyse(raw, errors) if m is None
                                     else _mphi.analyse_with(raw, m._settings(), errors),
                                     section, load, m)
        return self._made[i]


class _Arrays:
    """The numbers of many analyses, one entry per analysis.

    Numeric arrays (NaN where the analysis stopped, and in the cracking arrays where there
    is no cracking point): axial_load kN, cracking_moment kN·m, cracking_curvature 1/mm,
    yield_moment kN·m, yield_curvature 1/mm, effective_stiffness kN·m². governs: "steel",
    "concrete" or None; error: the code ("M6300") or None; results: the Result of each
    analysis, or the AnalysisError / InputError it raised, made when first asked for.
    """

    def _take(self, arrays):
        for name in ("cracking_moment", "cracking_curvature", "yield_moment", "yield_curvature",
                     "effective_stiffness"):
            setattr(self, name, arrays[name])
        self.governs = _GOVERNS[arrays["governs"]]
        numbers, letters = arrays["error_number"], arrays["error_letter"]
        keys = letters.astype(np.int64) * 100000 + numbers
        unique, where = np.unique(keys, return_inverse=True)
        codes = np.array([None if k == 0 else f"{chr(k // 100000)}{k % 100000}" for k in unique],
                         dtype=object)
        self.error = codes[where.reshape(-1)] if len(keys) else np.full(0, None, dtype=object)

    def __len__(self):
        return len(self.axial_load)

    def __repr__(self):
        failed = int(np.count_nonzero(self.error != None))  # noqa: E711 (an object array)
        return f"{type(self).__name__}({len(self)} analyses, {failed} failed)"


class Sweep(_Arrays):
    __doc__ = "The analyses of one section under many axial loads.\n" + _Arrays.__doc__

    def __init__(self, section, axial_loads, arrays, materials=None):
        self.section = section
        self.axial_load = axial_loads
        self.materials = materials
        self._take(arrays)
        self.results = _LazyResults(lambda i: section, axial_loads, materials)

    @property
    def axial_load_ratio(self):
        """N / (fc b h) of each load, as the analysis forms it."""
        return np.array([_mphi.axial_load_ratio(self.section._input(load)) for load in self.axial_load])


class Analyses(_Arrays):
    __doc__ = "The analyses of many sections, each under its axial load.\n" + _Arrays.__doc__

    def __init__(self, sections, axial_loads, arrays, materials=None):
        self.sections = sections
        self.axial_load = axial_loads
        self.materials = materials
        self._take(arrays)
        self.results = _LazyResults(lambda i: sections[i], axial_loads, materials)

    @property
    def axial_load_ratio(self):
        """N / (fc b h) of each section under its load."""
        return self.axial_load / np.array([s.gross_capacity for s in self.sections], dtype=float)


def _loads(axial_loads):
    return array_of_numbers(axial_loads, "axial_loads")


def _settings(materials):
    return _mphi.material_settings() if materials is None else materials._settings()


def sweep(section, axial_loads, threads=None, materials=None, full=False, **settings):
    """Analyses section under every axial load (kN) on `threads` C++ threads (all cores
    by default) and returns a Sweep. A failed load does not stop the sweep. Each entry is
    bit for bit what analyse(section, load, materials) gives. With full=True (and the
    settings of full_response) each load's response is followed to its ultimate point as
    well, and the Sweep gains nominal_moment kN·m, ultimate_curvature 1/mm and
    curvature_ductility (NaN where there is none) and full_results."""
    if full:
        from .full_sweeping import full_sweep
        return full_sweep(section, axial_loads, threads, settings, materials)
    if settings:
        raise TypeError(f"sweep() takes {', '.join(settings)} only with full=True")
    loads = _loads(axial_loads)
    threads = _threads(threads)
    raw = section._input(0.0)
    settings = _settings(materials)
    arrays = _with_progress_bar(len(loads), lambda progress: _mphi.sweep_summaries(
        raw, loads, threads, progress, settings, section._row_count_error))
    return Sweep(section, loads, arrays, materials)


def analyse_many(sections, axial_loads, threads=None, materials=None):
    """Analyses each section under its axial load (kN: one per section, or one for all) on
    `threads` C++ threads (all cores by default), all with the same material settings,
    and returns Analyses, the arrays of a sweep. A failed section does not stop the
    others. Each entry is bit for bit what analyse(sections[i], axial_loads[i], materials)
    gives."""
    sections = tuple(sections)
    for s in sections:
        if not isinstance(s, Section):
            raise TypeError(f"analyse_many takes mphi.Section objects, not {type(s).__name__}")
    loads = _loads(axial_loads)
    if loads.size == 1 and len(sections) != 1:
        loads = np.full(len(sections), loads[0])
    if loads.size != len(sections):
        raise ValueError(f"one axial load per section: {len(sections)} sections, "
                         f"{loads.size} loads")
    threads = _threads(threads)
    settings = _settings(materials)
    arrays = _with_progress_bar(len(sections), lambda progress: _mphi.many_summaries(
        sections, loads, threads, progress, settings))
    return Analyses(sections, loads, arrays, materials)
