"""mphi.full_response: the library's response beyond yield by name and in kN·m, its refused
settings and stops as exceptions, its CSV as the program writes it, and sweep(full=True)."""

import math
import shutil
import subprocess

import numpy as np
import pytest

import mphi
from conftest import EXAMPLES, REFERENCE_RUNS

FULL_RUNS = REFERENCE_RUNS / "full-response"


def named_values(path):
    return dict(line.split() for line in path.read_text().splitlines())


@pytest.mark.parametrize("folder", ["beam-350x700", "column-450x450", "column-500x500"])
def test_reproduces_the_reference_runs_with_default_settings(folder):
    section, load = mphi.read_input(FULL_RUNS / folder / "input_2.txt")
    r = mphi.full_response(section, load)
    expected = named_values(FULL_RUNS / folder / "full.txt")
    # The library's values, the moments divided by 10^6 as the result files do: the relative
    # 1e-11 of the reference runs' README.
    assert r.nominal.moment == pytest.approx(float(expected["nominal_moment"]) / 1e6, rel=1e-11)
    assert r.ultimate.curvature == pytest.approx(float(expected["ultimate_curvature"]), rel=1e-11)
    assert r.curvature_ductility == pytest.approx(float(expected["curvature_ductility"]), rel=1e-11)
    assert r.nominal.governs == expected["nominal_governs"]
    assert r.ultimate.governs == expected["ultimate_governs"]
    assert r.steps == int(expected["steps"])
    assert r.first_yield.output_text == mphi.analyse(section, load).output_text


def test_hardening_lifts_the_peak_and_points_are_arrays():
    section, load = mphi.read_input(EXAMPLES / "beam-350x700" / "input_2.txt")
    plain = mphi.full_response(section, load)
    hardened = mphi.full_response(section, load, hardening=mphi.Hardening(0.008, 0.1, 575))
    assert round(plain.peak.moment, 2) == 470.53
    assert round(hardened.peak.moment, 2) == 499.16
    n = len(plain.points.curvature)
    assert plain.points.bar_stress.shape == (n, 2)
    assert np.all(np.abs(plain.points.bar_stress) <= section.fy)
    assert np.isnan(plain.points.neutral_axis_depth[0])
    assert plain.effective_stiffness == pytest.approx(plain.first_yield.effective_stiffness, rel=1e-15)
    phi, moment = plain.bilinear
    assert moment[1] == plain.nominal.moment and phi[2] == plain.ultimate.curvature


@pytest.mark.parametrize("settings, named", [
    (dict(spalling_strain=0.004), "spalling_strain"),
    (dict(strength_drop=1.0), "strength_drop"),
    (dict(hardening=mphi.Hardening(0.001, 0.1, 575)), "hardening onset_strain"),
])
def test_a_refused_setting_raises_naming_it(settings, named):
    section, load = mphi.read_input(EXAMPLES / "beam-350x700" / "input_2.txt")
    with pytest.raises(mphi.InputError) as caught:
        mphi.full_response(section, load, **settings)
    assert caught.value.code == "F6701"
    assert caught.value.message.startswith(f"{named}: ")


def test_a_stop_of_the_first_yield_analysis_raises_as_analyse_does():
    column = mphi.Section(450, 450, 30, 420, 50, 50, 40, [1257, 628, 1257])
    with pytest.raises(mphi.AnalysisError) as plain:
        mphi.analyse(column, 6000)
    with pytest.raises(mphi.AnalysisError) as full:
        mphi.full_response(column, 6000)
    assert full.value.code == plain.value.code == "M6301"
    assert full.value.partial.output_text == plain.value.partial.output_text


def test_to_csv_writes_the_programs_file(program, tmp_path):
    shutil.copy(EXAMPLES / "beam-350x700" / "input_2.txt", tmp_path / "input_2.txt")
    subprocess.run([program, "--full"], cwd=tmp_path, check=True)
    section, load = mphi.read_input(tmp_path / "input_2.txt")
    mphi.full_response(section, load).to_csv(tmp_path / "python.csv")
    assert (tmp_path / "python.csv").read_bytes() == (tmp_path / "full_response.csv").read_bytes()


def test_sweep_full_gives_each_loads_response():
    column = mphi.Section(450, 450, 30, 420, 50, 50, 40, [1257, 628, 1257], confinement=1.25)
    loads = [0, 2500, 6000]
    s = mphi.sweep(column, loads, threads=2, full=True, concrete_ultimate_strain=0.005)
    for i, load in enumerate(loads):
        one = mphi.full_response(column, load, concrete_ultimate_strain=0.005)
        assert s.yield_moment[i] == one.first_yield.yield_point.moment
        if one.nominal is None:
            assert math.isnan(s.nominal_moment[i])
        else:
            assert s.nominal_moment[i] == one.nominal.moment
            assert s.curvature_ductility[i] == one.curvature_ductility
    with pytest.raises(TypeError):
        mphi.sweep(column, loads, strength_drop=0.5)


def test_plot_draws_the_curve_to_ultimate():
    pytest.importorskip("matplotlib")
    section, load = mphi.read_input(EXAMPLES / "beam-350x700" / "input_2.txt")
    ax = mphi.full_response(section, load).plot()
    assert len(ax.lines) >= 5


def test_state_at_reads_service_stresses():
    section, load = mphi.read_input(EXAMPLES / "beam-350x700" / "input_2.txt")
    service = mphi.state_at(section, load, moment=300)
    assert service.moment == pytest.approx(300, rel=1e-9)
    assert abs(service.bar_stress[0]) < section.fy
    at = mphi.state_at(section, load, curvature=service.curvature)
    assert at.curvature == service.curvature
    with pytest.raises(ValueError):
        mphi.state_at(section, load, moment=1000)
    with pytest.raises(TypeError):
        mphi.state_at(section, load)


def test_the_materials_carry_through_as_analyse_takes_them():
    section, load = mphi.read_input(EXAMPLES / "beam-350x700" / "input_2.txt")
    materials = mphi.Materials(steel_modulus=200000)
    r = mphi.full_response(section, load, materials=materials)
    assert r.first_yield.output_text == mphi.analyse(section, load, materials).output_text
    assert r.first_yield.output_text != mphi.analyse(section, load).output_text
