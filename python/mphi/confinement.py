"""Material settings, the confinement of the core by rectangular hoops (Mander, Priestley &
Park 1988) and the quantities the analysis derives before it starts.

Units: mm, mm², MPa, kN, mm⁴. Strains are plain numbers.
"""

import dataclasses
import typing

from . import _mphi
from ._arguments import count as _count
from .core import InputError, Section, _number

__all__ = [
    "Materials", "Hoops", "ManderConfinement", "HoopConfinement", "DerivedQuantities",
    "mander_confinement", "hoop_confinement", "derived_quantities",
]


def _optional(value, name):
    return None if value is None else _number(value, name)


@dataclasses.dataclass(frozen=True)
class Materials:
    """Material settings in place of the analysis's own values; None keeps today's value
    (and every byte of the result):

    steel_modulus Es (205000 MPa), concrete_modulus Ec (5000 fc^0.5, it must exceed the
    secant moduli of both Mander curves), tensile_strength ft (0.36 (fc - 8)^(2/3), given
    positive), tension=False for concrete that carries nothing in tension (no cracking
    point), peak_strain eps_c0 (0.002). Es and eps_c0 are held in single precision, as
    the analysis holds its own. A value that cannot be used raises InputError (F6701)."""

    steel_modulus: typing.Optional[float] = None
    concrete_modulus: typing.Optional[float] = None
    tensile_strength: typing.Optional[float] = None
    tension: bool = True
    peak_strain: typing.Optional[float] = None

    def __post_init__(self):
        for name in ("steel_modulus", "concrete_modulus", "tensile_strength", "peak_strain"):
            object.__setattr__(self, name, _optional(getattr(self, name), name))
        object.__setattr__(self, "tension", bool(self.tension))

    def _settings(self):
        raw = _mphi.material_settings()
        raw.steel_modulus = self.steel_modulus
        raw.concrete_modulus = self.concrete_modulus
        raw.tensile_strength = self.tensile_strength
        raw.tension = self.tension
        raw.peak_strain = self.peak_strain
        return raw


def _settings_of(materials):
    return (materials if materials is not None else Materials())._settings()


@dataclasses.dataclass(frozen=True)
class Hoops:
    """Rectangular hoops: bar diameter (mm), centre spacing (mm), the number of legs running
    along the width (legs_x) and along the depth (legs_y), yield strength (MPa) and the
    hoop strain at maximum stress (ultimate_strain)."""

    diameter: float
    spacing: float
    legs_x: int
    legs_y: int
    yield_strength: float
    ultimate_strain: float = 0.10


class ManderConfinement(typing.NamedTuple):
    """ke, the lateral pressures (f'lx, f'ly) in MPa, K = fcc / fc, fcc in MPa, the peak
    strain eps_cc of the confined concrete, and the sum of the squared clear gaps (mm²)."""
    ke: float
    lateral_pressures: typing.Tuple[float, float]
    K: float
    fcc: float
    peak_strain: float
    gap_squares: float


class HoopConfinement(typing.NamedTuple):
    """The chain from the hoops to K: the core (bc, dc in mm), the clear spacing s' (mm),
    the clear gaps and the sum of their squares, rho_cc, ke, rho_x, rho_y, the lateral
    pressures (MPa), K, fcc (MPa), eps_cc, eps_cu (ultimate_strain), and the Section with
    that K."""
    core_width: float
    core_depth: float
    clear_spacing: float
    clear_gaps: typing.Tuple[float, ...]
    gap_squares: float
    rho_cc: float
    ke: float
    rho_x: float
    rho_y: float
    lateral_pressures: typing.Tuple[float, float]
    K: float
    fcc: float
    peak_strain: float
    ultimate_strain: float
    section: Section

    @property
    def chain(self):
        """The chain as (name, value) pairs, in the order it is computed."""
        return [("bc", self.core_width), ("dc", self.core_depth), ("s'", self.clear_spacing),
                ("sum w'^2", self.gap_squares), ("ke", self.ke), ("rho_x", self.rho_x),
                ("rho_y", self.rho_y), ("f'lx", self.lateral_pressures[0]),
                ("f'ly", self.lateral_pressures[1]), ("K", self.K), ("fcc", self.fcc),
                ("eps_cc", self.peak_strain), ("eps_cu", self.ultimate_strain)]


def mander_confinement(bc, dc, clear_spacing, clear_gaps, rho_cc, rho_x, rho_y, fyh, fc,
                       rule="surface"):
    """Mander's confinement from his own inputs (a published case as it is printed):
    the core bc x dc between the hoop centrelines (mm), the clear hoop spacing (mm), the clear
    gaps between neighbouring bars (mm), the steel ratios, fyh and fc (MPa). rule: "surface"
    (the five-parameter failure surface), "minimum" or "mean" (the equal-pressure closed
    form with the smaller or the mean pressure). A ManderConfinement, or InputError (F6701)."""
    result, error = _mphi.mander_confinement(
        _number(bc, "bc"), _number(dc, "dc"), _number(clear_spacing, "clear_spacing"),
        [_number(w, "clear_gaps") for w in clear_gaps], _number(rho_cc, "rho_cc"),
        _number(rho_x, "rho_x"), _number(rho_y, "rho_y"), _number(fyh, "fyh"), _number(fc, "fc"),
        str(rule))
    if error is not None:
        raise InputError(error)
    return ManderConfinement(result.ke, (result.lateral_pressure_x, result.lateral_pressure_y),
                             result.K, result.fcc, result.peak_strain, result.gap_squares)


def hoop_confinement(section, hoops, bars_per_row, rule="surface", materials=None):
    """The confinement of section's core by hoops: bars_per_row is the number of bars in each
    bar row, in the order of section.bar_areas. A HoopConfinement with the whole chain, eps_cu
    and the Section with that K, or InputError (F6701) naming the field."""
    counts = [_count(n, "bars_per_row") for n in bars_per_row]
    result, error = _mphi.hoop_confinement(
        section._input(0.0), _number(hoops.diameter, "diameter"),
        _number(hoops.spacing, "spacing"), _count(hoops.legs_x, "legs_x"), _count(hoops.legs_y, "legs_y"),
        _number(hoops.yield_strength, "yield_strength"),
        _number(hoops.ultimate_strain, "ultimate_strain"), counts, str(rule),
        _settings_of(materials))
    if error is not None:
        raise InputError(error)
    confined = dataclasses.replace(section, confinement=result.K)
    object.__setattr__(confined, "_confinement_from_hoops", True)
    # The full response of this section ends at the hoops' eps_cu unless told otherwise.
    object.__setattr__(confined, "_confined_ultimate_strain", result.ultimate_strain)
    return HoopConfinement(result.core_width, result.core_depth, result.clear_spacing,
                           tuple(result.clear_gaps), result.gap_squares, result.rho_cc,
                           result.ke, result.rho_x, result.rho_y,
                           (result.lateral_pressure_x, result.lateral_pressure_y), result.K,
                           result.fcc, result.peak_strain, result.ultimate_strain, confined)


class DerivedQuantities(typing.NamedTuple):
    """What the analysis derives before it starts: Ec, ft (0 without tension) in MPa, Es,
    n = Es / Ec, fy, eps_y, eps_c0, the gross and transformed second moments about mid-height
    (mm⁴, the bars added as n As), the code squash load 0.85 fc b h + fy As, the tension
    capacity, the model's compression capacity (the largest force at a uniform strain), the balanced load and the crack-limit load (kN), K and where it came from
    ("given" or "hoops")."""
    concrete_modulus: float
    tensile_strength: float
    tension: bool
    steel_modulus: float
    modular_ratio: float
    yield_strength: float
    yield_strain: float
    peak_strain: float
    gross_second_moment: float
    transformed_second_moment: float
    squash_load: float
    tension_capacity: float
    compression_capacity: float
    balanced_load: float
    crack_limit_load: float
    confinement_ratio: float
    confinement_origin: str


def derived_quantities(section, materials=None):
    """The DerivedQuantities of section with the material settings, or InputError (a
    setting refused) / AnalysisError-like MphiError (a fault of the set-up)."""
    raw = _mphi.derived_quantities_of(section._input(0.0), _settings_of(materials),
                                      getattr(section, "_confinement_from_hoops", False))
    if raw.error is not None:
        from .core import MphiError
        raise InputError(raw.error) if raw.error.letter == "F" else MphiError(raw.error)
    return DerivedQuantities(
        raw.concrete_modulus, raw.tensile_strength, raw.tension, raw.steel_modulus,
        raw.modular_ratio, raw.yield_strength, raw.yield_strain, raw.peak_strain,
        raw.gross_second_moment, raw.transformed_second_moment, raw.squash_load,
        raw.tension_capacity, raw.compression_capacity, raw.balanced_load, raw.crack_limit_load, raw.confinement_ratio,
        raw.confinement_origin)
