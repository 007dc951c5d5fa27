"""Material settings, the confinement from the hoops and the derived quantities in Python."""

import dataclasses
import math

import pytest

import mphi

from conftest import GOLDEN, run_folders

COLUMN = mphi.Section(width=400, height=600, fc=30, fy=420, cover_bottom=50, cover_top=50,
                      cover_side=40, bar_areas=[4 * math.pi * 100, 2 * math.pi * 100,
                                                4 * math.pi * 100])
HOOPS = mphi.Hoops(diameter=10, spacing=100, legs_x=4, legs_y=3, yield_strength=420)


def test_the_published_column_with_the_smaller_pressure():
    ab = math.pi * 10 * 10 / 4
    c = mphi.mander_confinement(410, 710, 115, [150] * 12, 12 * 314 / (410 * 710),
                                4 * ab / (125 * 710), 4 * ab / (125 * 410), 500, 30,
                                rule="minimum")
    assert c.fcc == pytest.approx(37.5859, abs=0.5e-4)  # printed to four decimals
    assert c.K * 30 == c.fcc
    assert c.lateral_pressures[0] < c.lateral_pressures[1]
    surface = mphi.mander_confinement(410, 710, 115, [150] * 12, 12 * 314 / (410 * 710),
                                      4 * ab / (125 * 710), 4 * ab / (125 * 410), 500, 30)
    assert c.K < surface.K


def test_a_refused_mander_input_names_the_field():
    with pytest.raises(mphi.InputError) as caught:
        mphi.mander_confinement(410, 710, 0, [150] * 12, 0.01, 0.003, 0.006, 500, 30)
    assert caught.value.code == "F6701"
    assert "clear_spacing" in caught.value.message
    with pytest.raises(ValueError):
        mphi.mander_confinement(410, 710, 115, [150] * 12, 0.01, 0.003, 0.006, 500, 30,
                                rule="largest")


def test_hoop_confinement_gives_the_chain_and_a_section_with_that_k():
    c = mphi.hoop_confinement(COLUMN, HOOPS, [4, 2, 4])
    names = [name for name, _ in c.chain]
    assert names == ["bc", "dc", "s'", "sum w'^2", "ke", "rho_x", "rho_y", "f'lx", "f'ly",
                     "K", "fcc", "eps_cc", "eps_cu"]
    assert (c.core_width, c.core_depth, c.clear_spacing) == (320, 500, 90)
    assert c.section.confinement == c.K
    assert dataclasses.replace(c.section, confinement=1.0) == COLUMN
    assert c.ultimate_strain == pytest.approx(
        0.004 + 1.4 * (c.rho_x + c.rho_y) * 420 * 0.10 / c.fcc, rel=1e-14)
    result = mphi.analyse(c.section, 1500)
    assert result.derived.confinement_origin == "hoops"
    assert mphi.analyse(COLUMN, 1500).derived.confinement_origin == "given"


def test_the_full_response_of_a_hooped_section_ends_at_the_hoops_ultimate_strain():
    c = mphi.hoop_confinement(COLUMN, HOOPS, [4, 2, 4])
    hooped = mphi.full_response(c.section, 1500)
    by_hand = mphi.full_response(c.section, 1500, concrete_ultimate_strain=c.ultimate_strain)
    assert hooped.ultimate == by_hand.ultimate
    assert hooped.curvature_ductility == by_hand.curvature_ductility
    at_0004 = mphi.full_response(c.section, 1500, concrete_ultimate_strain=0.004)
    assert at_0004.ultimate.curvature < hooped.ultimate.curvature
    # A section given its K by hand keeps 0.004; materials reach the full response.
    given_k = dataclasses.replace(c.section, confinement=c.K)
    assert mphi.full_response(given_k, 1500).ultimate == at_0004.ultimate
    soft = mphi.full_response(c.section, 1500, materials=mphi.Materials(steel_modulus=180000))
    assert soft.first_yield.yield_point.curvature != hooped.first_yield.yield_point.curvature
    beyond_0004 = (at_0004.ultimate.curvature + hooped.ultimate.curvature) / 2
    assert mphi.state_at(c.section, 1500, curvature=beyond_0004).curvature == beyond_0004
    with pytest.raises(ValueError):
        mphi.state_at(c.section, 1500, curvature=beyond_0004, concrete_ultimate_strain=0.004)


def test_closer_hoops_raise_k_and_the_ultimate_strain():
    wide = mphi.hoop_confinement(COLUMN, HOOPS, [4, 2, 4])
    close = mphi.hoop_confinement(COLUMN, dataclasses.replace(HOOPS, spacing=50), [4, 2, 4])
    assert close.K > wide.K
    assert close.ultimate_strain > wide.ultimate_strain


@pytest.mark.parametrize("hoops, bars, field", [
    (dataclasses.replace(HOOPS, legs_x=1), [4, 2, 4], "hoops.legs_x"),
    (dataclasses.replace(HOOPS, spacing=10), [4, 2, 4], "hoops.spacing"),
    (HOOPS, [4, 4], "bars_per_row"),
], ids=["one_leg", "hoops_touching", "counts_not_matching"])
def test_refused_hoops_name_the_field(hoops, bars, field):
    with pytest.raises(mphi.InputError) as caught:
        mphi.hoop_confinement(COLUMN, hoops, bars)
    assert caught.value.code == "F6701"
    assert field in caught.value.message


def test_todays_steel_modulus_given_keeps_the_bytes_of_the_golden_runs():
    es = mphi.Materials(steel_modulus=205000)
    for folder in run_folders(GOLDEN)[::7]:
        try:
            section, load = mphi.read_input(folder / "input_2.txt")
        except mphi.InputError:
            continue
        try:
            plain = mphi.analyse(section, load)
        except mphi.AnalysisError as e:
            plain = e.partial
        except mphi.InputError:
            continue
        try:
            given = mphi.analyse(section, load, materials=es)
        except mphi.AnalysisError as e:
            given = e.partial
        assert (given.output_text, given.mom_curv_text) == (plain.output_text, plain.mom_curv_text), folder.name


def test_the_settings_reach_analyse_and_sweep():
    soft = mphi.Materials(steel_modulus=200000, tension=False)
    result = mphi.analyse(COLUMN, 500, materials=soft)
    assert result.cracking is None
    assert result.no_cracking == "the concrete is set to carry no tension: nothing cracks"
    d = result.derived
    assert d.steel_modulus == 200000
    assert d.tensile_strength == 0
    assert d.yield_strain == pytest.approx(420 / 200000, rel=1e-7)  # single precision
    s = mphi.sweep(COLUMN, [500, 1000], threads=2, materials=soft)
    for load, outcome in zip([500, 1000], s.results):
        assert outcome.output_text == mphi.analyse(COLUMN, load, materials=soft).output_text


def test_a_refused_setting_is_an_input_error_naming_it():
    with pytest.raises(mphi.InputError) as caught:
        mphi.analyse(COLUMN, 500, materials=mphi.Materials(concrete_modulus=1000))
    assert caught.value.code == "F6701"
    assert "concrete_modulus" in caught.value.message


def test_derived_quantities_by_hand():
    d = mphi.derived_quantities(COLUMN)
    ec = 5000 * math.sqrt(30)
    assert d.concrete_modulus == ec
    assert d.modular_ratio == 205000 / ec
    assert d.gross_second_moment == 400 * 600 ** 3 / 12
    assert d.squash_load == pytest.approx((0.85 * 30 * 400 * 600 + 420 * 10 * math.pi * 100) / 1000)
    assert d.compression_capacity == mphi._mphi.compression_capacity(COLUMN._input(0.0))[0]
