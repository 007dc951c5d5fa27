"""sweep(..., full=True): the plain sweep's arrays, and every load's response to its ultimate
point beside them, on threads of their own (the library call holds no GIL)."""

import concurrent.futures
import math

import numpy as np

from . import _mphi
from .full import FullResponse, _full_outcome, _material_settings, _settings_by_name

__all__ = ["full_sweep"]


def full_sweep(section, axial_loads, threads, settings, materials=None):
    from .sweeping import _loads, _threads, sweep
    options = _settings_by_name(settings)
    loads = [float(v) for v in _loads(axial_loads)]
    threads = _threads(threads)
    result = sweep(section, loads, threads, materials)
    material_settings = _material_settings(materials)

    def one(load):
        return _mphi.full_response(section._input(load), **options, materials=material_settings)

    with concurrent.futures.ThreadPoolExecutor(max_workers=threads) as pool:
        raws = list(pool.map(one, loads))
    outcomes = [_full_outcome(raw, section, load, materials) for raw, load in zip(raws, loads)]
    n = len(outcomes)
    result.nominal_moment = np.full(n, math.nan)
    result.ultimate_curvature = np.full(n, math.nan)
    result.curvature_ductility = np.full(n, math.nan)
    result.full_results = outcomes
    for i, o in enumerate(outcomes):
        if not isinstance(o, FullResponse):
            continue
        if o.nominal is not None:
            result.nominal_moment[i] = o.nominal.moment
        if o.ultimate is not None:
            result.ultimate_curvature[i] = o.ultimate.curvature
        if o.curvature_ductility is not None:
            result.curvature_ductility[i] = o.curvature_ductility
    return result
