"""Every recorded run read, analysed and written through the module gives the program's
bytes: its result files, and for a run that stops the report's code and message with the
partial result's files."""

import pytest

import mphi

from conftest import EXAMPLES, GOLDEN, REFERENCE_RUNS, recorded, run_folders

RECORDED_RUNS = run_folders(EXAMPLES, REFERENCE_RUNS, GOLDEN)


@pytest.mark.parametrize("folder", RECORDED_RUNS, ids=lambda p: f"{p.parent.name}/{p.name}")
def test_read_analyse_write_gives_the_program_bytes(folder, tmp_path):
    section, axial_load = mphi.read_input(folder / "input_2.txt")
    status = recorded(folder / "exit_status.txt")
    try:
        result = mphi.analyse(section, axial_load)
    except mphi.AnalysisError as error:
        report = recorded(folder / "stderr.txt").decode()
        assert report.startswith(f"\r\nrun-time error {error.code}: MATH\r\n- ")
        # The reference runs' messages are another implementation's; the golden runs
        # were recorded from the program.
        if folder.parent != REFERENCE_RUNS:
            assert error.report == report
            assert report.endswith(f"\r\n- {error.message}\r\n")
        result = error.partial
        assert not result.complete
        assert status == b"1\n"
    else:
        assert result.complete and status == b"0\n"
        assert len(result.curve.moment) == 13
    result.write(tmp_path / "out")
    assert (tmp_path / "out" / "output.txt").read_bytes() == recorded(folder / "output.txt")
    assert (tmp_path / "out" / "mom_curv.txt").read_bytes() == recorded(folder / "mom_curv.txt")


def test_the_recorded_runs_are_all_there():
    assert len(run_folders(EXAMPLES)) == 3
    assert len(run_folders(REFERENCE_RUNS)) == 13
    assert len(run_folders(GOLDEN)) > 300


# A folder that already holds result files: a complete run replaces them from the first
# line on, one that stops before a file's first record leaves it as it was.
@pytest.mark.parametrize("axial_load", [50, -4000], ids=["complete", "stopped at the cracking point"])
def test_write_over_earlier_files_as_the_program_does(axial_load, run_program, tmp_path):
    section, _ = mphi.read_input(EXAMPLES / "beam-350x700" / "input_2.txt")
    earlier = {"output.txt": b"earlier\r\n" * 40, "mom_curv.txt": b"earlier\r\n" * 40}
    run = run_program(section.input_text(axial_load), earlier)
    try:
        result = mphi.analyse(section, axial_load)
    except mphi.AnalysisError as error:
        result = error.partial
    folder = tmp_path / "written"
    folder.mkdir()
    for name, content in earlier.items():
        (folder / name).write_bytes(content)
    result.write(folder)
    assert (folder / "output.txt").read_bytes() == run.output
    assert (folder / "mom_curv.txt").read_bytes() == run.mom_curv


def test_a_result_gives_its_values_in_engineering_units():
    section, axial_load = mphi.read_input(EXAMPLES / "beam-350x700" / "input_2.txt")
    result = mphi.analyse(section, axial_load)
    output = [float(line) for line in recorded(EXAMPLES / "beam-350x700" / "output.txt").split()]
    curve = [[float(v) for v in line.split()]
             for line in recorded(EXAMPLES / "beam-350x700" / "mom_curv.txt").splitlines()]
    # The files print 16 digits; the values are the doubles they were printed from.
    assert result.cracking.moment == pytest.approx(output[0], rel=1e-15)
    assert result.cracking.curvature == pytest.approx(output[1], rel=1e-15)
    assert result.yield_point.moment == pytest.approx(output[2], rel=1e-15)
    assert result.yield_point.curvature == pytest.approx(output[3], rel=1e-15)
    assert result.yield_point.governs == "steel"
    assert result.curve.curvature.tolist() == pytest.approx([c for c, _ in curve], rel=1e-15)
    assert (result.curve.moment * 1e6).tolist() == pytest.approx([m for _, m in curve], rel=1e-15)
    assert result.curve.ref_strain.shape == (13,)
    assert result.effective_stiffness == result.yield_point.moment / (result.yield_point.curvature * 1000)

    column, load = mphi.read_input(EXAMPLES / "column-450x450-concrete-governs" / "input_2.txt")
    assert mphi.analyse(column, load).yield_point.governs == "concrete"


@pytest.mark.parametrize("folder, reason", [
    ("column-no-cracking", "too high for the section to crack"),
    ("column-cracked-through-by-tension", "tension alone cracks"),
])
def test_no_cracking_point_is_none_with_the_reason(folder, reason):
    result = mphi.analyse(*mphi.read_input(REFERENCE_RUNS / folder / "input_2.txt"))
    assert result.cracking is None
    assert reason in result.no_cracking
    assert result.yield_point is not None and result.complete
