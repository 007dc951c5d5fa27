"""Sections, results and errors: the library's records by name, in engineering units.

Units: lengths mm, areas mm², stresses MPa, axial load kN (compression positive), moments
kN·m, curvature 1/mm, stiffness kN·m². A positive moment compresses the top face.
"""

import dataclasses
import math
import os
import typing

import numpy as np

from . import _mphi
from ._arguments import number as _number, numbers_of as _numbers

__all__ = [
    "Section", "Result", "CrackingPoint", "YieldPoint", "Curve", "SectionWarning",
    "MphiError", "InputError", "AnalysisError", "analyse", "read_input", "check",
]


class MphiError(Exception):
    """An error of the program: `code` ("F6103", "M6300"), `message` (the line the
    program's report begins with "- "), `operation` and `file_name` (for the input's
    errors) and `report`, the program's whole report."""

    def __init__(self, error):
        self.code = error.code
        self.message = error.message
        self.operation = error.operation
        self.file_name = error.file_name
        self.report = error.report
        super().__init__(f"{self.code}: {self.message}")


class InputError(MphiError):
    """An input the program refuses (its F errors)."""


class AnalysisError(MphiError):
    """An analysis that stopped (the M errors): a fault of the arithmetic or a search
    without equilibrium. `partial` is the Result computed before the stop."""

    def __init__(self, error, partial):
        super().__init__(error)
        self.partial = partial


def _outcome(raw, section, axial_load, materials=None):
    """The Result, or the exception that says why the analysis stopped."""
    result = Result(raw, section, axial_load, materials)
    if raw.error is None:
        return result
    if raw.error.letter == "F":
        # The count of bar rows of a file that was read (the error names the file), or a
        # value that is not a finite number.
        return InputError(raw.error)
    return AnalysisError(raw.error, result)


def _brief(value):
    """A value in full: every digit of the double, without a point when it is whole."""
    if not math.isfinite(value) or (value == 0 and math.copysign(1, value) < 0):
        return repr(value)
    if value.is_integer() and abs(value) < 1e15:
        return str(int(value))
    return repr(value)


@dataclasses.dataclass(frozen=True, repr=False)
class Section:
    """A rectangular reinforced-concrete section.

    width, height, covers in mm; fc, fy in MPa; bar_areas in mm², in the input file's
    order: the first is the bottom row, the last the top row, the rows between are placed
    from the top down, evenly spaced. One area is the same area at both faces. The bottom
    and top covers run from the face to the centre of the bar row, the side cover from each
    side face to the edge of the confined core. confinement is K = confined strength / fc
    (1 for none). The section is immutable; dataclasses.replace(section, height=800) gives
    a changed copy.
    """

    width: float
    height: float
    fc: float
    fy: float
    cover_bottom: float
    cover_top: float
    cover_side: float
    bar_areas: typing.Tuple[float, ...]
    confinement: float = 1.0

    def __post_init__(self):
        for field in dataclasses.fields(self):
            if field.name != "bar_areas":
                object.__setattr__(self, field.name, _number(getattr(self, field.name), field.name))
        object.__setattr__(self, "bar_areas", tuple(_numbers(self.bar_areas, "bar_areas")))
        object.__setattr__(self, "_row_count_error", None)

    @classmethod
    def _of_input(cls, raw, row_count_error):
        section = cls(raw.width, raw.height, raw.fc, raw.fy, raw.cover_bottom, raw.cover_top,
                      raw.cover_side, list(raw.bar_areas), raw.confinement)
        # An input file whose number of rows cannot be used: the analysis says so (F6601)
        # where the program does.
        object.__setattr__(section, "_row_count_error", row_count_error)
        return section

    def _input(self, axial_load):
        raw = _mphi.section_input()
        raw.axial_load = _number(axial_load, "axial_load")
        raw.fc = self.fc
        raw.confinement = self.confinement
        raw.fy = self.fy
        raw.width = self.width
        raw.height = self.height
        raw.cover_bottom = self.cover_bottom
        raw.cover_top = self.cover_top
        raw.cover_side = self.cover_side
        raw.bar_areas = list(self.bar_areas)
        return raw

    def turned(self):
        """The section upside down: the top and bottom covers exchanged, the bar rows listed
        in the reverse order. Its positive moments are this section's hogging moments.
        Turning twice gives this section back; the turned section is the mirror image up to
        the bottom cover, which the analysis holds in single precision (so a cover such as
        37.3 mm places its row 7.6e-7 mm differently in the two orientations)."""
        raw = _mphi.turned(self._input(0.0))
        up = Section(raw.width, raw.height, raw.fc, raw.fy, raw.cover_bottom, raw.cover_top,
                     raw.cover_side, list(raw.bar_areas), raw.confinement)
        object.__setattr__(up, "_row_count_error", self._row_count_error)
        return up

    @property
    def bar_rows(self):
        """(area mm², depth below the top face mm) of each row as the analysis places it,
        in the listed order; one listed row gives the bottom and the top row. Empty when
        there are not 1 to 10 rows."""
        if self._row_count_error is not None:
            return []
        return _mphi.placed_bar_rows(self._input(0.0))

    @property
    def squash_load(self):
        """0.85 fc b h + fy As, kN (As all the steel placed)."""
        return _mphi.squash_load(self._input(0.0))

    @property
    def tension_capacity(self):
        """fy As, kN: the largest tension the section carries."""
        return _mphi.tension_capacity(self._input(0.0))

    @property
    def gross_capacity(self):
        """fc b h, kN: the load of the axial load ratio N / (fc b h)."""
        return self.fc * self.width * self.height / 1000

    def input_text(self, axial_load):
        """The text of an input file (input_2.txt) of this section under axial_load (kN),
        which the program reads back to the same numbers. Each line carries a note."""
        if self._row_count_error is not None or not 1 <= len(self.bar_areas) <= _mphi.max_bar_rows:
            raise ValueError(f"a section of {len(self.bar_areas)} bar rows cannot be written: "
                             f"an input file holds 1 to {_mphi.max_bar_rows}")
        raw = self._input(axial_load)
        for value in [raw.axial_load, raw.fc, raw.confinement, raw.fy, raw.width, raw.height, raw.cover_bottom,
                      raw.cover_top, raw.cover_side, *raw.bar_areas]:
            if not math.isfinite(value):
                raise ValueError(f"{value} cannot be written to an input file")
        return _mphi.input_file_text(raw, with_notes=True)

    def __repr__(self):
        head = (f"Section(width={_brief(self.width)} mm, height={_brief(self.height)} mm, "
                f"fc={_brief(self.fc)} MPa, fy={_brief(self.fy)} MPa, "
                f"confinement K={_brief(self.confinement)},\n"
                f"        cover_bottom={_brief(self.cover_bottom)} mm, "
                f"cover_top={_brief(self.cover_top)} mm, cover_side={_brief(self.cover_side)} mm,\n"
                f"        bar rows in the listed order (area, depth below the top face):")
        rows = self.bar_rows
        m = len(self.bar_areas)
        if not rows:
            listed = ", ".join(f"{_brief(a)} mm²" for a in self.bar_areas)
            return f"{head}\n          {listed or 'none'}: not 1 to 10 rows, the analysis stops (F6601))"
        lines = []
        if m == 1:
            (area, bottom), (_, top) = rows
            lines.append(f"row 1 (both faces): {_brief(area)} mm² at {_brief(bottom)} mm "
                         f"and at {_brief(top)} mm")
        else:
            for i, (area, depth) in enumerate(rows):
                where = " (bottom)" if i == 0 else " (top)" if i == m - 1 else ""
                lines.append(f"row {i + 1}{where}: {_brief(area)} mm² at {_brief(depth)} mm")
        return head + "".join(f"\n          {line}" for line in lines) + ")"


class CrackingPoint(typing.NamedTuple):
    """The bottom face at the cracking strain."""
    moment: float      # kN·m
    curvature: float   # 1/mm
    ref_strain: float  # strain at mid-height


class YieldPoint(typing.NamedTuple):
    """First yield: of the bottom bars ("steel") or the top face at 0.002 ("concrete")."""
    moment: float      # kN·m
    curvature: float   # 1/mm
    ref_strain: float  # strain at mid-height
    governs: str       # "steel" or "concrete"


class Curve(typing.NamedTuple):
    """The curve points (13 when complete): curvature 1/mm, moment kN·m, strain at mid-height."""
    curvature: np.ndarray
    moment: np.ndarray
    ref_strain: np.ndarray


# Why a result has no cracking point, in words.
_no_cracking = {
    "load_above_crack_limit": "the compression is too high for the section to crack before "
                              "the top face reaches 0.002",
    "cracked_through_by_tension": "the tension alone cracks the section through",
    "no_tension": "the concrete is set to carry no tension: nothing cracks",
}


class Result:
    """One analysis of a section under an axial load.

    cracking: CrackingPoint, or None when there is no cracking point (no_cracking says why)
    yield_point: YieldPoint (None only in the partial result of an AnalysisError)
    curve: Curve, numpy arrays of the curve points
    effective_stiffness: M_y / φ_y, kN·m²
    """

    def __init__(self, raw, section, axial_load, materials=None):
        self._raw = raw
        self.section = section
        self.materials = materials
        self.axial_load = float(axial_load)
        self.complete = raw.error is None
        kind, c_curvature, c_moment, c_strain, governs, y_curvature, y_moment, y_strain = raw.points()
        self.cracking = None
        self.no_cracking = None
        if kind == "found":
            # kN·m as output.txt holds it: the same division.
            self.cracking = CrackingPoint(c_moment / _mphi.n_mm_per_kn_m, c_curvature, c_strain)
        elif kind is not None:
            self.no_cracking = _no_cracking[kind]
        self.yield_point = None
        if governs is not None:
            self.yield_point = YieldPoint(y_moment / _mphi.n_mm_per_kn_m, y_curvature, y_strain, governs)
        rows = raw.curve_array()
        self.curve = Curve(rows[:, 0].copy(), rows[:, 1] / _mphi.n_mm_per_kn_m, rows[:, 2].copy())

    @property
    def derived(self):
        """The quantities the analysis derived from the section and the materials
        (mphi.DerivedQuantities: Ec, ft, n, eps_y, second moments, capacities, K)."""
        from .confinement import derived_quantities
        return derived_quantities(self.section, self.materials)

    @property
    def effective_stiffness(self):
        """M_y / φ_y in kN·m² (NaN without a yield point)."""
        if self.yield_point is None:
            return math.nan
        return self.yield_point.moment / (self.yield_point.curvature * 1000)

    @property
    def output_text(self):
        """The bytes of output.txt as the program writes them."""
        return self._raw.output_text()

    @property
    def mom_curv_text(self):
        """The bytes of mom_curv.txt as the program writes them."""
        return self._raw.mom_curv_text()

    def write(self, folder):
        """Writes output.txt and mom_curv.txt into folder (made if missing), byte for byte
        as the program does. As with the program, a file that gets no record (the partial
        result of an early stop) keeps what it held, or is created empty."""
        folder = os.fspath(folder)
        os.makedirs(folder, exist_ok=True)
        for name, text in (("output.txt", self.output_text), ("mom_curv.txt", self.mom_curv_text)):
            with open(os.path.join(folder, name), "wb" if text else "ab") as file:
                file.write(text)

    def plot(self, ax=None):
        """Draws the M-φ curve with the cracking and yield points marked (matplotlib);
        returns the axes."""
        from .plotting import plot_result
        return plot_result(self, ax)

    def __repr__(self):
        parts = [f"N={self.axial_load:g} kN"]
        if self.cracking is not None:
            parts.append(f"cracking {self.cracking.moment:.6g} kN·m at {self.cracking.curvature:.6g} 1/mm")
        elif self.no_cracking is not None:
            parts.append("no cracking point")
        if self.yield_point is not None:
            parts.append(f"yield ({self.yield_point.governs}) {self.yield_point.moment:.6g} kN·m "
                         f"at {self.yield_point.curvature:.6g} 1/mm")
            parts.append(f"EI_eff {self.effective_stiffness:.6g} kN·m²")
        if not self.complete:
            parts.append(f"stopped with {self._raw.error.code}, {len(self.curve.moment)} curve points")
        return "Result(" + ", ".join(parts) + ")"


class SectionWarning(typing.NamedTuple):
    """A warning of check(): the field it concerns, as Section names it, and what looks wrong."""
    field: str
    message: str

    def __str__(self):
        return f"{self.field}: {self.message}"


def analyse(section, axial_load, materials=None):
    """The moment-curvature analysis of section under axial_load (kN, compression
    positive), with the material settings (mphi.Materials; None: the analysis's own): a
    Result, or InputError / AnalysisError."""
    raw_input = section._input(axial_load)
    row_count_error = section._row_count_error
    raw = (_mphi.analyse(raw_input, row_count_error) if materials is None
           else _mphi.analyse_with(raw_input, materials._settings(), row_count_error))
    outcome = _outcome(raw, section, axial_load, materials)
    if isinstance(outcome, Exception):
        raise outcome
    return outcome


def read_input(path, with_notes=False):
    """(section, axial_load) read from an input file as the program reads input_2.txt, or
    InputError. With with_notes, (section, axial_load, notes): notes is the list of what
    the reading took other than the file seems to say, one sentence each naming the record
    ("record 3: `1,1` read as 1 — the decimal separator is the point", "records 12–13
    missing: bar areas taken as 0", "the file gave no numbers: ... fc is 0 ...")."""
    path = os.fspath(path)
    raw, error, notes, row_count_error = _mphi.read_input(path)
    if error is not None:
        raise InputError(error)
    if with_notes:
        return Section._of_input(raw, row_count_error), raw.axial_load, list(notes)
    return Section._of_input(raw, row_count_error), raw.axial_load


def check(section, axial_load):
    """Plain-language warnings of what looks like a mistake of input (covers outside the
    section, K < 1, lengths in metres, a load beyond the section, ...): a list of
    SectionWarning, empty for an ordinary section. The program never gives them, and
    analyse does not refuse on them."""
    return [SectionWarning(field, message)
            for field, message in _mphi.check_section(section._input(axial_load))]
