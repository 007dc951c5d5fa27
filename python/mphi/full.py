"""The response beyond first yield, to the section's ultimate point: cover spalling, optional
strain hardening, the nominal, peak and ultimate points, the bilinear idealisation and the
curvature ductility. Units: mm, MPa, kN, kN·m, 1/mm, kN·m²."""

import csv
import math
import typing

import numpy as np

from . import _mphi
from .core import AnalysisError, InputError, Result, _number

__all__ = ["Hardening", "NamedPoint", "FullResponse", "State", "full_response", "state_at"]


class Hardening(typing.NamedTuple):
    """Strain hardening of the steel beyond its plateau: fsu − (fsu − fy)·t^exponent with
    t = (ultimate_strain − |ε|) / (ultimate_strain − onset_strain); ultimate_strength in MPa."""
    onset_strain: float
    ultimate_strain: float
    ultimate_strength: float
    exponent: float = 2.0


class NamedPoint(typing.NamedTuple):
    """A named point of the response: curvature 1/mm, moment kN·m, strain at mid-height and
    what governed it (None for the peak)."""
    curvature: float
    moment: float
    ref_strain: float
    governs: typing.Optional[str]


def _named(state, governs):
    if state is None:
        return None
    return NamedPoint(state.curvature, state.moment / 1000000, state.ref_strain, governs)


class Points(typing.NamedTuple):
    """Every point of the response as arrays: curvature 1/mm, moment kN·m, ref_strain,
    top_strain, ultimate_fibre_strain, neutral_axis_depth mm (NaN at zero curvature), and
    bar_strain / bar_stress (MPa) as (points, bar rows) in the listed order of the rows."""
    curvature: np.ndarray
    moment: np.ndarray
    ref_strain: np.ndarray
    top_strain: np.ndarray
    ultimate_fibre_strain: np.ndarray
    neutral_axis_depth: np.ndarray
    bar_strain: np.ndarray
    bar_stress: np.ndarray


class FullResponse:
    """The response of a section to its ultimate point.

    first_yield: the Result that analyse gives; nominal, ultimate: NamedPoint with governs
    ("concrete" | "steel" | "ultimate"; "concrete_strain" | "steel_strain" | "strength_drop"
    | "axial_load"); peak: NamedPoint; ultimate is None when not reached within 1000 times
    the first-yield curvature (ultimate_not_reached says so); with no response beyond yield,
    nominal, peak and ultimate are None and no_response_beyond_yield says why.
    equivalent_yield_curvature φy = φ1·Mn/M1 (1/mm), effective_stiffness M1/φ1 (kN·m²),
    curvature_ductility φu/φy; points: Points.
    """

    def __init__(self, raw, section, axial_load, materials=None):
        self._raw = raw
        self.section = section
        self.axial_load = float(axial_load)
        self.materials = materials
        self.first_yield = Result(raw.first_yield, section, axial_load, materials)
        y = self.first_yield.yield_point
        self.no_response_beyond_yield = raw.no_response_beyond_yield or None
        self.nominal = _named(raw.nominal, raw.nominal_governs)
        self.peak = _named(raw.peak, None)
        self.ultimate = _named(raw.ultimate, raw.ultimate_governs)
        self.ultimate_not_reached = raw.ultimate_not_reached or None
        self.steps = raw.steps
        self.equivalent_yield_curvature = raw.equivalent_yield_curvature
        self.effective_stiffness = (None if raw.effective_stiffness is None
                                    else raw.effective_stiffness / 1e9)
        self.curvature_ductility = raw.curvature_ductility
        arrays = raw.point_arrays()
        arrays["moment"] = arrays["moment"] / 1000000
        self.points = Points(**arrays)
        self.first_yield_point = (None if y is None else
                                  NamedPoint(y.curvature, y.moment, y.ref_strain, y.governs))

    @property
    def bilinear(self):
        """The bilinear idealisation as ([0, φy, φu], [0, Mn, Mn]) in 1/mm and kN·m; None
        without a nominal point (the second leg ends at the last point when the ultimate is
        not reached)."""
        if self.nominal is None:
            return None
        end = self.ultimate.curvature if self.ultimate is not None else self.points.curvature[-1]
        phi_y = self.equivalent_yield_curvature
        return (np.array([0.0, phi_y, end]), np.array([0.0, self.nominal.moment, self.nominal.moment]))

    def to_csv(self, path):
        """Writes every point as full_response.csv of `mphi --full` holds it."""
        with open(path, "w", newline="", encoding="utf-8") as file:
            for record in self._raw.csv_records():
                file.write(record + "\r\n")

    def plot(self, ax=None):
        """The curve to ultimate with the named points ringed and the bilinear line; returns
        the axes."""
        from .plotting import plot_full_response
        return plot_full_response(self, ax)

    def __repr__(self):
        parts = [f"N={self.axial_load:g} kN"]
        if self.no_response_beyond_yield:
            parts.append(f"no response beyond yield: {self.no_response_beyond_yield}")
        for name, p in (("nominal", self.nominal), ("peak", self.peak), ("ultimate", self.ultimate)):
            if p is not None:
                why = f" ({p.governs})" if p.governs else ""
                parts.append(f"{name}{why} {p.moment:.6g} kN·m at {p.curvature:.6g} 1/mm")
        if self.ultimate_not_reached:
            parts.append(f"ultimate {self.ultimate_not_reached}")
        if self.curvature_ductility is not None:
            parts.append(f"μ {self.curvature_ductility:.4g}")
        return "FullResponse(" + ", ".join(parts) + ")"


def _settings(spalling_strain, concrete_ultimate_strain, steel_strain_limit, strength_drop,
              hardening):
    if hardening is not None and not isinstance(hardening, Hardening):
        hardening = Hardening(*hardening)
    return dict(
        spalling_strain=_number(spalling_strain, "spalling_strain"),
        concrete_ultimate_strain=_number(concrete_ultimate_strain, "concrete_ultimate_strain"),
        steel_strain_limit=(None if steel_strain_limit is None
                            else _number(steel_strain_limit, "steel_strain_limit")),
        strength_drop=_number(strength_drop, "strength_drop"),
        hardening=None if hardening is None else tuple(float(v) for v in hardening))


def _settings_by_name(settings):
    """The settings of full_response from keyword arguments, its defaults for those left out."""
    settings = dict(settings)
    options = _settings(settings.pop("spalling_strain", 0.006),
                        settings.pop("concrete_ultimate_strain", 0.004),
                        settings.pop("steel_strain_limit", None),
                        settings.pop("strength_drop", 0.8), settings.pop("hardening", None))
    if settings:
        raise TypeError(f"unknown settings of the full response: {', '.join(settings)}")
    return options


def _full_outcome(raw, section, axial_load, materials=None):
    """The FullResponse, or the exception that says why it stopped."""
    if raw.error is not None and raw.error.letter == "F":
        return InputError(raw.error)
    if raw.first_yield.error is not None:
        from .core import _outcome
        return _outcome(raw.first_yield, section, axial_load, materials)
    response = FullResponse(raw, section, axial_load, materials)
    if raw.error is not None:
        return AnalysisError(raw.error, response.first_yield)
    return response


def _material_settings(materials):
    return _mphi.material_settings() if materials is None else materials._settings()


def full_response(section, axial_load, spalling_strain=0.006, concrete_ultimate_strain=0.004,
                  steel_strain_limit=None, strength_drop=0.8, hardening=None, materials=None):
    """The response of section under axial_load (kN) beyond first yield to its ultimate
    point: a FullResponse. steel_strain_limit None is 0.06, or the hardening's ultimate
    strain where that is smaller. A refused setting raises InputError (F6701); a stop of the
    first-yield analysis raises as analyse does; a stop beyond yield raises AnalysisError
    with the first-yield Result as `partial`. materials: as analyse takes them."""
    settings = _settings(spalling_strain, concrete_ultimate_strain, steel_strain_limit,
                         strength_drop, hardening)
    raw = _mphi.full_response(section._input(axial_load), **settings,
                              materials=_material_settings(materials))
    outcome = _full_outcome(raw, section, axial_load, materials)
    if isinstance(outcome, Exception):
        raise outcome
    return outcome


class State(typing.NamedTuple):
    """One state of the section read off its response: curvature 1/mm, moment kN·m,
    ref_strain, top_strain, ultimate_fibre_strain, neutral_axis_depth mm (None at zero
    curvature), bar_strain and bar_stress (MPa) per bar row in the listed order."""
    curvature: float
    moment: float
    ref_strain: float
    top_strain: float
    ultimate_fibre_strain: float
    neutral_axis_depth: typing.Optional[float]
    bar_strain: np.ndarray
    bar_stress: np.ndarray


def state_at(section, axial_load, curvature=None, moment=None, materials=None, **settings):
    """The state of section under axial_load (kN) at a curvature (1/mm) or at a moment
    (kN·m, found on the rising part of the curve, up to the peak), for service stresses and
    strains; the settings as full_response takes them. ValueError when the response has no
    such state."""
    if (curvature is None) == (moment is None):
        raise TypeError("state_at takes curvature or moment, one of them")
    options = _settings_by_name(settings)
    raw_point, why_not, error = _mphi.state_at(
        section._input(axial_load),
        None if curvature is None else _number(curvature, "curvature"),
        None if moment is None else _number(moment, "moment") * 1000000, **options,
        materials=_material_settings(materials))
    if error is not None:
        raise InputError(error) if error.letter == "F" else AnalysisError(error, None)
    if raw_point is None:
        raise ValueError(why_not)
    p = raw_point
    return State(p.curvature, p.moment / 1000000, p.ref_strain, p.top_strain,
                 p.ultimate_fibre_strain, p.neutral_axis_depth, np.array(p.bar_strains),
                 np.array(p.bar_stresses))
