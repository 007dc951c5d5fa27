"""The axial load–moment interaction diagram of a section, for bending either way.

    diagram = mphi.interaction(column)          # 41 loads from Nt to N0, both directions
    diagram.positive.first_yield_moment          # kN·m at each diagram.positive.axial_load (kN)
    diagram.points["balanced_first_yield"]       # (N kN, M kN·m), positive bending
    diagram.check(1200, -150)                    # a hogging design action: inside, ratio
    diagram.plot(actions=[(1200, -150)])

Moments in kN·m about mid-height, negative for hogging (the bottom face compressed);
curvatures in 1/mm, negative for hogging; axial loads in kN, compression positive.
"""

import math
import os
import typing

import numpy as np

from . import _mphi
from .core import AnalysisError, InputError

__all__ = ["Interaction", "InteractionCurve", "ActionCheck", "interaction"]

_GOVERNS = np.array([None, "steel", "concrete"], dtype=object)
_POINTS = ("pure_compression", "balanced_first_yield", "balanced_nominal", "pure_tension")


class InteractionCurve:
    """One direction of bending: `direction` "positive" (sagging) or "negative" (hogging),
    `compressed_face` "top" or "bottom".

    numpy arrays, one entry per load: axial_load kN, first_yield_moment kN·m,
    first_yield_curvature 1/mm (NaN where the analysis at that load stops),
    first_yield_governs ("steel", "concrete" or None), error (the code, "M6300", or None)
    and reason (the error's message, or None).

    Beyond first yield, from one full response at each load: nominal_moment, peak_moment,
    ultimate_moment kN·m, ultimate_curvature 1/mm, curvature_ductility, nominal_governs
    ("concrete", "steel", "ultimate" or None), ultimate_governs ("concrete_strain",
    "steel_strain", "strength_drop", "axial_load" or None), beyond_yield_reason (why a point
    beyond yield is NaN: "no response beyond yield: ...", "ultimate not reached: ...", the
    stop beyond yield; None when all are there).

    points: the labelled points {name: (N kN, M kN·m)}: pure_compression (N0 and the
    moment at its uniform strain), balanced_first_yield (compressed face at 0.002, the
    tension-side bar row at yield), balanced_nominal (0.004 and -0.015), pure_tension (Nt
    and the moment with every bar yielded), pure_bending (the curve at N = 0).
    """

    def __init__(self, raw, direction):
        self.direction = direction
        self.compressed_face = _mphi.compressed_face(direction)
        arrays = raw.curve_arrays(direction)
        self.axial_load = arrays["axial_load"]
        self.first_yield_moment = arrays["first_yield_moment"] / 1000000
        self.first_yield_curvature = arrays["first_yield_curvature"]
        self.first_yield_governs = _GOVERNS[arrays["first_yield_governs"]]
        errors = arrays["error"]
        self.error = np.array([None if e is None else e[0] for e in errors], dtype=object)
        self.reason = np.array([None if e is None else e[1] for e in errors], dtype=object)
        self.nominal_moment = arrays["nominal_moment"] / 1000000
        self.peak_moment = arrays["peak_moment"] / 1000000
        self.ultimate_moment = arrays["ultimate_moment"] / 1000000
        self.ultimate_curvature = arrays["ultimate_curvature"]
        self.curvature_ductility = arrays["curvature_ductility"]
        self.nominal_governs = np.array(arrays["nominal_governs"], dtype=object)
        self.ultimate_governs = np.array(arrays["ultimate_governs"], dtype=object)
        self.beyond_yield_reason = np.array(arrays["beyond_yield_reason"], dtype=object)
        self.points = {name: (n, m / 1000000) for name, (n, m, _, _) in raw.points(direction).items()}
        zero = np.flatnonzero(self.axial_load == 0)
        self.points["pure_bending"] = (0.0, float(self.first_yield_moment[zero[0]])
                                       if len(zero) else math.nan)

    def __len__(self):
        return len(self.axial_load)

    def __repr__(self):
        missing = int(np.count_nonzero(np.isnan(self.first_yield_moment)))
        return (f"InteractionCurve({self.direction}, {len(self)} loads, "
                f"{missing} without a first-yield point)")


class ActionCheck(typing.NamedTuple):
    """A design action against a curve: `inside` True/False (None when it cannot be said),
    `ratio` M*/M(N*) (None where the curve has no point there), `capacity_moment` M(N*) kN·m
    interpolated linearly between grid loads, `direction` of the curve used, `why_none`."""
    inside: typing.Optional[bool]
    ratio: typing.Optional[float]
    capacity_moment: float
    direction: str
    why_none: str


class Interaction:
    """The interaction diagram of a section: `positive` and `negative` InteractionCurve on
    the same loads, `tension_capacity` Nt and `compression_capacity` N0 (kN, the grid's
    ends), `points` the labelled points of positive bending."""

    def __init__(self, raw, section):
        self._raw = raw
        self.section = section
        self.tension_capacity = raw.tension_capacity
        self.compression_capacity = raw.compression_capacity
        self.positive = InteractionCurve(raw, "positive")
        self.negative = InteractionCurve(raw, "negative")
        self.points = self.positive.points

    def check(self, axial_load, moment, curve="first_yield"):
        """Whether the design action (axial_load kN, moment kN·m, negative for hogging) lies
        inside the curve ("first_yield", "nominal" or "ultimate"): an ActionCheck."""
        direction, ratio, inside, capacity, why = self._raw.check(
            curve, float(axial_load), float(moment) * 1000000)
        return ActionCheck(inside, ratio, capacity / 1000000, direction, why)

    @property
    def csv_text(self):
        """The diagram as CSV text, one row a point (see to_csv)."""
        return self._raw.csv_text()

    def to_csv(self, path):
        """Writes the diagram as CSV: direction, point ("first_yield" on the grid rows, the
        names of the labelled points, "nominal", "peak", "ultimate" beside each grid row),
        axial_load_kN, moment_kNm, curvature_per_mm, governs, reason (where a load has no
        point), curvature_ductility (on the ultimate rows). The same bytes as `mphi --interaction`."""
        with open(os.fspath(path), "w", encoding="utf-8", newline="") as file:
            file.write(self.csv_text)

    def plot(self, ax=None, actions=(), curve="first_yield"):
        """Draws both curves (M horizontal, N vertical), the labelled points and the design
        actions [(N kN, M kN·m), ...] as markers, filled when inside; returns the axes."""
        from .plotting import plot_interaction
        return plot_interaction(self, ax, actions, curve)

    def __repr__(self):
        return (f"Interaction({len(self.positive)} loads from {self.tension_capacity:.6g} to "
                f"{self.compression_capacity:.6g} kN, both directions)")


def interaction(section, points=41, threads=None, materials=None, **settings):
    """The interaction diagram of section (its first-yield, nominal and ultimate curves for
    sagging and hogging)
    on `points` grid loads from Nt to N0 plus N = 0 and the balanced loads, analysed on
    `threads` C++ threads (all cores by default) with the material settings (mphi.Materials;
    None: the analysis's own). Each first-yield value is bit for bit what
    analyse(section, N, materials) gives (for hogging: of section.turned(), negated), each
    value beyond yield what full_response(section, N, **settings, materials=materials) gives.
    settings: those of full_response (spalling_strain, concrete_ultimate_strain,
    steel_strain_limit, strength_drop, hardening); a refused one raises InputError (F6701)."""
    from .full import _settings_by_name
    from .sweeping import _settings, _threads
    points = int(points)
    if points < 2:
        raise ValueError("an interaction diagram needs at least 2 loads")
    beyond_yield = _settings_by_name(settings)
    raw = _mphi.interaction(section._input(0.0), points, _threads(threads), _settings(materials),
                            **beyond_yield)
    if raw.error is not None:
        if raw.error.letter == "F":
            raise InputError(raw.error)
        raise AnalysisError(raw.error, None)
    return Interaction(raw, section)
