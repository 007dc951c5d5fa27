"""Each kind of error raises its exception with the program's code and message: InputError
for the input's F errors, AnalysisError for the M errors, with the partial result."""

import dataclasses
import math

import pytest

import mphi

from conftest import GOLDEN, recorded

BEAM = ["100", "30", "1.2", "413.7", "300", "500", "40", "40", "35", "2", "942.5", "402.1"]


def lines(changed=None, at=None, extra=()):
    values = list(BEAM)
    if at is not None:
        values[at] = changed
    return "".join(v + "\n" for v in values + list(extra))


# (input file, code): the input errors, found in the reading or, for the count of bar rows,
# where the analysis checks it.
INPUT_ERRORS = {
    "not a number": (lines("413.7x", 3), "F6103"),
    "beyond the range of a double": (lines("3e400", 4), "F6102"),
    "empty line after the last number": (lines() + "\n", "F6501"),
    "zero repeat count": (lines("0*1.2", 2), "F6502"),
    "quoted text": (lines("'thirty'", 1), "F6504"),
    "byte-order mark": ("\ufeff" + lines(), "F6103"),
    "twenty-one numbers": (lines(extra="123456789"), "F6600"),
    "eleven bar rows": (lines("11", 9), "F6601"),
    "bar rows not given": ("".join(v + "\n" for v in BEAM[:6]), "F6601"),
}


@pytest.mark.parametrize("name", INPUT_ERRORS)
def test_an_input_error_raises_input_error_with_the_program_report(name, run_program, tmp_path, monkeypatch):
    text, code = INPUT_ERRORS[name]
    run = run_program(text)
    assert run.exit_status == 1
    monkeypatch.chdir(tmp_path)
    (tmp_path / "input_2.txt").write_text(text, encoding="utf-8")
    with pytest.raises(mphi.InputError) as raised:
        mphi.analyse(*mphi.read_input("input_2.txt"))
    error = raised.value
    assert error.code == code
    assert error.report.encode() == run.stderr
    assert run.stderr.decode().endswith(f"\r\n- {error.message}\r\n")
    assert error.operation == "READ" and error.file_name == "input_2.txt"
    assert str(error) == f"{code}: {error.message}"


def test_a_file_that_cannot_be_opened_is_an_input_error(tmp_path):
    with pytest.raises(mphi.InputError) as missing:
        mphi.read_input(tmp_path / "no-such-folder" / "input_2.txt")
    assert (missing.value.code, missing.value.operation) == ("F6416", "OPEN")
    assert missing.value.file_name == str(tmp_path / "no-such-folder" / "input_2.txt")
    with pytest.raises(mphi.InputError) as folder:
        mphi.read_input(tmp_path)
    assert folder.value.code == "F6414"


def beam(load=50, fc=35, k=1.1, fy=500, width=350, height=700, areas=(1473, 402)):
    return mphi.Section(width, height, fc, fy, 50, 50, 40, list(areas), confinement=k), load


# Sections the analysis stops on, one per code.
ANALYSIS_ERRORS = {
    "zero width: 0/0 in the load ratio": (beam(-419, 39.79, 1.303, 555, 0, 240, (1648, 1648)), "M6101"),
    "zero height: division by zero": (beam(2707.5, 24.89, 1.477, 421, 490, 0, (312.7, 938.2)), "M6103"),
    "yield strength beyond single precision": (beam(fy=1e39), "M6104"),
    "strength below 8": (beam(fc=7), "M6201"),
    "secant modulus above Ec": (beam(947.7, 120.01, 1.486, 478, 450, 350, (1377.9, 590.5, 1968.5)), "M6202"),
    "negative width": (beam(655.1, 50.02, 1.548, 529, -320, 200, (486,)), "M6203"),
    "tension beyond the steel": (beam(-4000), "M6300"),
    "compression beyond the yield search": (beam(9050), "M6300"),
    "no yield point at positive curvature": (beam(11500, 40, 1.2, 500, 500, 500, (1473, 982, 1473)), "M6301"),
}


@pytest.mark.parametrize("name", ANALYSIS_ERRORS)
def test_an_analysis_that_stops_raises_analysis_error_with_the_partial_result(name, run_program):
    (section, load), code = ANALYSIS_ERRORS[name]
    run = run_program(section.input_text(load))
    with pytest.raises(mphi.AnalysisError) as raised:
        mphi.analyse(section, load)
    error = raised.value
    assert error.code == code
    assert error.report.encode() == run.stderr
    assert run.stderr.decode().endswith(f"\r\n- {error.message}\r\n")
    assert error.operation == "" and error.file_name == ""
    # What was computed before the stop, as the program wrote it.
    partial = error.partial
    assert not partial.complete
    assert partial.output_text == run.output and partial.mom_curv_text == run.mom_curv
    assert len(partial.curve.moment) == run.mom_curv.count(b"\r\n")
    assert (partial.yield_point is None) == (len(run.output.split()) < 4)
    assert math.isnan(partial.effective_stiffness) == (partial.yield_point is None)


def test_a_stop_in_the_yield_search_keeps_the_cracking_point():
    # K = 0.8: the core is weaker than the cover, and no strain profile balances the load
    # at first yield.
    section, load = mphi.read_input(GOLDEN / "g010-k-0.8" / "input_2.txt")
    with pytest.raises(mphi.AnalysisError, match="at the yield point") as raised:
        mphi.analyse(section, load)
    partial = raised.value.partial
    assert partial.cracking.moment == float(recorded(GOLDEN / "g010-k-0.8" / "output.txt").split()[0])
    assert partial.yield_point is None and len(partial.curve.moment) == 0


def test_the_analysis_keeps_no_state_after_an_error():
    section, load = beam()
    expected = mphi.analyse(section, load).mom_curv_text
    for (failing, failing_load), _ in ANALYSIS_ERRORS.values():
        with pytest.raises(mphi.AnalysisError):
            mphi.analyse(failing, failing_load)
        assert mphi.analyse(section, load).mom_curv_text == expected


@pytest.mark.parametrize("field", ["axial_load", "fc", "width"])
@pytest.mark.parametrize("value", [math.nan, math.inf, -math.inf])
def test_a_value_that_is_not_a_finite_number_is_refused_naming_its_field(field, value):
    section = mphi.Section(width=300, height=500, fc=30, fy=413.7, cover_bottom=40, cover_top=40,
                           cover_side=35, bar_areas=[942.5, 402.1], confinement=1.2)
    load = 100
    if field == "axial_load":
        load = value
    else:
        section = dataclasses.replace(section, **{field: value})
    with pytest.raises(mphi.InputError) as raised:
        mphi.analyse(section, load)
    assert raised.value.code == "F6700"
    assert raised.value.file_name == field
    assert raised.value.report.startswith(f"\r\nrun-time error F6700: INPUT({field})\r\n- {field} is ")
def test_read_input_with_notes_says_what_the_reading_took(tmp_path):
    path = tmp_path / "input_2.txt"
    path.write_bytes(b"0\r\n30\r\n1,1\r\n500\r\n300\r\n500\r\n50\r\n50\r\n40\r\n2.5\r\n1257\r\n")
    section, load, notes = mphi.read_input(path, with_notes=True)
    assert notes == [
        "record 3: `1,1` read as 1 \u2014 the decimal separator is the point",
        "record 10: 2.5 rows rounded to 3",
        "records 12\u201313 missing: bar areas taken as 0",
    ]
    # Without notes the pair, read by the same rules.
    assert mphi.read_input(path) == (section, load)
    assert section.bar_areas == (1257, 0, 0) and section.confinement == 1


def test_an_empty_input_file_is_said_to_give_fc_0(tmp_path):
    path = tmp_path / "input_2.txt"
    path.write_bytes(b"")
    section, load, notes = mphi.read_input(path, with_notes=True)
    assert notes and "fc is 0" in notes[0] and "gave no numbers" in notes[0]
    assert section.fc == 0 and load == 0
