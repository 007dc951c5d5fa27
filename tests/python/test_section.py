"""Sections made in Python: the same results as the same numbers written as an input file
and run through the program, an input text that reads back to the same numbers, and a
repr that shows how the section was understood."""

import dataclasses
import math

import pytest

import mphi

from conftest import EXAMPLES, REFERENCE_RUNS, run_folders

# (section, axial load kN): beams, columns, tension, one and ten rows, awkward decimals,
# loads with no cracking point, and sections the analysis stops on.
SECTIONS = {
    "beam": (mphi.Section(350, 700, 35, 500, 50, 50, 40, [1473, 402], confinement=1.1), 50),
    "beam without load, K = 1 by default": (mphi.Section(300, 600, 30, 413.7, 50, 50, 40, [1000, 1000]), 0),
    "column, concrete governs": (mphi.Section(450, 450, 40, 460, 45, 45, 30, [1257, 628, 628, 1257], 1.3), 2500),
    "column above the crack limit": (mphi.Section(500, 500, 30, 500, 50, 50, 40, [1963, 982, 1963], 1.2), 5200),
    "one row, both faces": (mphi.Section(300, 450, 25, 420, 40, 40, 35, 804, 1.05), 100),
    "ten rows": (mphi.Section(400, 800, 45, 500, 60, 60, 45, [2000, 300, 300, 300, 300, 300, 300, 300, 300, 1000], 1.4), 800),
    "decimals that are no binary fractions": (mphi.Section(333.3, 666.7, 32.1, 433.3, 37.3, 41.7, 33.3, [0.1 * 9425, 402.15], 1.17), 123.4),
    "tie in tension": (mphi.Section(300, 300, 30, 500, 50, 50, 40, [942, 942], 1.1), -300),
    "cracked through by tension": (mphi.Section(300, 600, 30, 413.7, 50, 50, 40, [1000, 1000], 1.2), -800),
    "tension beyond the steel": (mphi.Section(300, 600, 30, 413.7, 50, 50, 40, [1000, 1000], 1.2), -3000),
    "fc below 8": (mphi.Section(300, 600, 7, 413.7, 50, 50, 40, [1000, 1000], 1.2), 100),
    "zero width": (mphi.Section(0, 600, 30, 413.7, 50, 50, 40, [1000, 1000], 1.2), 100),
}


def outcome(section, axial_load):
    try:
        return mphi.analyse(section, axial_load), ""
    except mphi.AnalysisError as error:
        return error.partial, error.report


@pytest.mark.parametrize("name", SECTIONS)
def test_a_section_gives_what_the_program_gives_on_its_input_text(name, run_program):
    section, axial_load = SECTIONS[name]
    run = run_program(section.input_text(axial_load))
    result, report = outcome(section, axial_load)
    assert result.output_text == run.output
    assert result.mom_curv_text == run.mom_curv
    assert report.encode() == run.stderr
    assert run.exit_status == (0 if result.complete else 1)


def test_the_table_reaches_every_kind_of_outcome():
    outcomes = [outcome(*SECTIONS[name])[0] for name in SECTIONS]
    assert {r.yield_point.governs for r in outcomes if r.complete} == {"steel", "concrete"}
    assert any(r.complete and r.cracking is None for r in outcomes)
    assert {r._raw.error.code for r in outcomes if not r.complete} == {"M6300", "M6201", "M6101"}


AWKWARD_NUMBERS = [0.1, 1 / 3, 37.3, 1e-5, 2.5e-300, 1.7976931348623157e308, -0.0, 12345678901234567.0, 5e-324]


@pytest.mark.parametrize("value", AWKWARD_NUMBERS)
def test_input_text_reads_back_to_the_same_numbers(value, tmp_path):
    section = mphi.Section(value, 700, 35, 500, value, 50, 40, [value, 1, value], confinement=value)
    path = tmp_path / "input_2.txt"
    path.write_text(section.input_text(value))
    read, axial_load = mphi.read_input(path)
    assert read == section
    assert math.copysign(1, axial_load) == math.copysign(1, value) and axial_load == value
    assert math.copysign(1, read.width) == math.copysign(1, value)


@pytest.mark.parametrize("folder", run_folders(EXAMPLES, REFERENCE_RUNS), ids=lambda p: p.name)
def test_a_read_section_writes_an_input_text_read_back_the_same(folder, tmp_path):
    section, axial_load = mphi.read_input(folder / "input_2.txt")
    path = tmp_path / "input_2.txt"
    path.write_text(section.input_text(axial_load))
    assert mphi.read_input(path) == (section, axial_load)


def test_input_text_refuses_what_an_input_file_cannot_hold():
    beam, _ = SECTIONS["beam"]
    with pytest.raises(ValueError, match="nan"):
        beam.input_text(math.nan)
    with pytest.raises(ValueError, match="11 bar rows"):
        dataclasses.replace(beam, bar_areas=[100] * 11).input_text(0)


def test_repr_shows_every_value_with_its_unit_and_each_row_depth():
    section = mphi.Section(300, 500, 30, 400, 37.3, 40, 35, [1000, 200, 300, 402.1], confinement=1.2)
    text = repr(section)
    for shown in ("width=300 mm", "height=500 mm", "fc=30 MPa", "fy=400 MPa", "K=1.2",
                  "cover_bottom=37.3 mm", "cover_top=40 mm", "cover_side=35 mm"):
        assert shown in text
    # The depths the analysis uses, to the last digit: d with the cover in single precision.
    rows = section.bar_rows
    assert [area for area, _ in rows] == [1000, 200, 300, 402.1]
    assert rows[0][1] == 462.70000076293945 and rows[-1][1] == 40
    assert rows[-1][1] < rows[1][1] < rows[2][1] < rows[0][1]  # the rows between from the top down
    full = lambda v: repr(v).removesuffix(".0")  # every digit of the double
    for i, (area, depth) in enumerate(rows):
        assert f"row {i + 1}" in text and f"{full(area)} mm² at {full(depth)} mm" in text
    assert "row 1 (bottom)" in text and "row 4 (top)" in text

    one_row = repr(mphi.Section(300, 500, 30, 400, 50, 40, 35, 804))
    assert "row 1 (both faces): 804 mm² at 450 mm and at 40 mm" in one_row
    assert "not 1 to 10 rows" in repr(mphi.Section(300, 500, 30, 400, 50, 40, 35, []))


def test_a_section_takes_numbers_of_any_kind_and_one_area_for_both_faces():
    np = pytest.importorskip("numpy")
    section = mphi.Section(np.float32(350), np.int64(700), np.uint8(35), 500, 50, 50, 40, np.array([804.0]))
    assert section.width == 350.0 and type(section.height) is float and section.fc == 35.0
    assert section.bar_areas == (804.0,)
    assert mphi.Section(350, 700, 35, 500, 50, 50, 40, 804).bar_areas == (804.0,)
    with pytest.raises(TypeError, match="width"):
        mphi.Section(None, 700, 35, 500, 50, 50, 40, 804)
    beam, _ = SECTIONS["beam"]
    with pytest.raises(dataclasses.FrozenInstanceError):
        beam.width = 400


def test_capacities_in_kn():
    beam, _ = SECTIONS["beam"]
    steel = 1473 + 402
    assert beam.squash_load == (0.85 * 35 * 350 * 700 + 500 * steel) / 1000
    assert beam.tension_capacity == 500 * steel / 1000
    assert beam.gross_capacity == 35 * 350 * 700 / 1000
