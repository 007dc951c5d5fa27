"""The interaction diagram from Python: each first-yield value is one analyse at its load
(of the turned section for hogging), bit for bit; the labelled points, the check of a design
action, the CSV and the picture."""

import csv
import io
import math

import numpy as np
import pytest

import mphi

COLUMN = mphi.Section(450, 450, 40, 460, 45, 45, 30, [1257, 628, 628, 1257], confinement=1.3)
BEAM = mphi.Section(300, 500, 35, 500, 40, 60, 40, [2000, 400])


def bits(values):
    return np.asarray(values, dtype=float).view(np.uint64).tolist()


@pytest.fixture(scope="module")
def beam_diagram():
    return mphi.interaction(BEAM, points=15)


def test_each_first_yield_value_is_one_analyse_bit_for_bit(beam_diagram):
    d = beam_diagram
    assert bits(d.positive.axial_load) == bits(d.negative.axial_load)
    up = BEAM.turned()
    for curve, section, sign in ((d.positive, BEAM, 1), (d.negative, up, -1)):
        for k, load in enumerate(curve.axial_load):
            try:
                r = mphi.analyse(section, load)
            except mphi.AnalysisError as error:
                if curve.error[k] == "M6301" and "it carries at most" in curve.reason[k]:
                    continue  # not analysed: above what the face at the peak strain carries
                assert curve.error[k] == error.code and curve.reason[k] == error.message
                assert math.isnan(curve.first_yield_moment[k])
                assert curve.first_yield_governs[k] is None
                continue
            if curve.error[k] == "M6301":
                assert not r.yield_point.curvature > 0  # past first yield by the load alone
                continue
            assert curve.error[k] is None and curve.reason[k] is None
            assert bits([curve.first_yield_moment[k]]) == bits([sign * r.yield_point.moment])
            assert bits([curve.first_yield_curvature[k]]) == bits([sign * r.yield_point.curvature])
            assert curve.first_yield_governs[k] == r.yield_point.governs


def test_the_ends_are_the_capacities_and_the_labelled_points_are_named(beam_diagram):
    d = beam_diagram
    assert d.positive.axial_load[0] == d.tension_capacity == -BEAM.tension_capacity
    assert d.positive.axial_load[-1] == d.compression_capacity
    assert set(d.points) == {"pure_compression", "balanced_first_yield", "balanced_nominal",
                             "pure_bending", "pure_tension"}
    assert d.points is d.positive.points
    assert d.points["pure_bending"] == (0.0, mphi.analyse(BEAM, 0).yield_point.moment)
    assert d.points["pure_compression"][0] == d.compression_capacity
    assert d.points["pure_tension"][0] == d.tension_capacity
    # Unsymmetric steel: the uniform-strain points lie off M = 0 (more steel at the bottom
    # pulls a tension's moment positive), and both curves end at them, the same states of
    # the same section, up to the order in which the strips are summed.
    assert d.points["pure_tension"][1] > 0
    for name in ("pure_tension", "pure_compression"):
        assert d.negative.points[name] == pytest.approx(d.points[name], rel=1e-13)
    for name in ("balanced_first_yield", "balanced_nominal"):
        n, m = d.points[name]
        assert n in d.positive.axial_load and m > 0 and d.negative.points[name][1] < 0
    assert (d.positive.compressed_face, d.negative.compressed_face) == ("top", "bottom")


def test_a_symmetric_column_is_the_same_both_ways_up_to_sign():
    d = mphi.interaction(COLUMN, points=11)
    assert COLUMN.turned() == COLUMN
    has = ~np.isnan(d.positive.first_yield_moment)
    assert bits(d.positive.first_yield_moment[has]) == bits(-d.negative.first_yield_moment[has])
    assert np.isnan(d.negative.first_yield_moment[~has]).all()


def test_turned_exchanges_the_covers_and_reverses_the_rows():
    up = BEAM.turned()
    assert (up.cover_bottom, up.cover_top, up.bar_areas) == (60, 40, (400, 2000))
    assert up.turned() == BEAM


def test_a_design_action_is_checked_against_the_curve_of_its_sign(beam_diagram):
    d = beam_diagram
    k = int(np.flatnonzero(d.positive.axial_load == 0)[0])
    m = d.positive.first_yield_moment[k]
    inside = d.check(0, 0.5 * m)
    assert inside.inside is True and inside.ratio == 0.5 and inside.capacity_moment == m
    assert inside.direction == "positive"
    hog = d.check(0, 1.1 * d.negative.first_yield_moment[k])
    assert hog.direction == "negative" and hog.inside is False
    assert hog.ratio == pytest.approx(1.1, rel=1e-15)  # one product, one quotient
    beyond = d.check(d.compression_capacity * 1.01, 1)
    assert beyond.inside is False and beyond.ratio is None and "compression capacity" in beyond.why_none
    with pytest.raises(ValueError):
        d.check(0, 1, curve="capacity")
    for curve, moments in (("nominal", d.positive.nominal_moment),
                           ("ultimate", d.positive.ultimate_moment)):
        on_curve = d.check(0, 0.5 * moments[k], curve=curve)
        assert on_curve.capacity_moment == moments[k] and on_curve.ratio == 0.5, curve


def test_the_csv_has_one_row_a_point_and_reads_back(beam_diagram, tmp_path):
    d = beam_diagram
    d.to_csv(tmp_path / "interaction.csv")
    text = (tmp_path / "interaction.csv").read_bytes()
    assert text == d.csv_text.encode()
    rows = list(csv.DictReader(io.StringIO(d.csv_text)))
    n = len(d.positive)
    assert len(rows) == 2 * (4 * n + 4)
    grid = [r for r in rows if r["direction"] == "positive" and r["point"] == "first_yield"]
    assert [float(r["axial_load_kN"]) for r in grid] == pytest.approx(d.positive.axial_load, rel=1e-15)
    for r, m, e in zip(grid, d.positive.first_yield_moment, d.positive.error):
        if e is None:
            assert float(r["moment_kNm"]) == pytest.approx(m, rel=1e-15)  # 16 digits
            assert r["governs"] in ("steel", "concrete") and r["reason"] == ""
        else:
            assert r["moment_kNm"] == "" and r["reason"].startswith(e + ": ")
    ultimate = [r for r in rows if r["direction"] == "positive" and r["point"] == "ultimate"]
    for r, m, mu, why in zip(ultimate, d.positive.ultimate_moment, d.positive.curvature_ductility,
                             d.positive.beyond_yield_reason):
        if math.isnan(m) or math.isnan(mu):
            assert r["reason"] == why
        else:
            assert float(r["moment_kNm"]) == pytest.approx(m, rel=1e-15)  # 16 digits
            assert float(r["curvature_ductility"]) == pytest.approx(mu, rel=1e-15)
    beyond = ("nominal", "peak", "ultimate")
    names = [r["point"] for r in rows if r["direction"] == "negative" and r["point"] != "first_yield"
             and r["point"] not in beyond]
    assert names == ["pure_compression", "balanced_first_yield", "balanced_nominal", "pure_tension"]


def test_each_value_beyond_yield_is_one_full_response_bit_for_bit():
    settings = dict(hardening=(0.008, 0.1, 650, 2.0), strength_drop=0.85)
    d = mphi.interaction(COLUMN, points=9, **settings)
    up = COLUMN.turned()
    reached = 0
    for curve, section, sign in ((d.positive, COLUMN, 1), (d.negative, up, -1)):
        for k, load in enumerate(curve.axial_load):
            if curve.error[k] is not None:
                assert math.isnan(curve.ultimate_moment[k])
                assert curve.beyond_yield_reason[k].startswith("no response beyond yield")
                continue
            try:
                r = mphi.full_response(section, load, **settings)
            except mphi.AnalysisError as stop:  # a stop beyond yield: its reason, no points
                assert curve.beyond_yield_reason[k].startswith(stop.code + ": ")
                assert math.isnan(curve.nominal_moment[k])
                continue
            assert bits([curve.nominal_moment[k]]) == bits([sign * r.nominal.moment])
            assert bits([curve.peak_moment[k]]) == bits([sign * r.peak.moment])
            if r.ultimate is not None:
                reached += 1
                assert bits([curve.ultimate_moment[k]]) == bits([sign * r.ultimate.moment])
                assert bits([curve.ultimate_curvature[k]]) == bits([sign * r.ultimate.curvature])
                assert bits([curve.curvature_ductility[k]]) == bits([r.curvature_ductility])
                assert curve.ultimate_governs[k] == r.ultimate.governs
            assert curve.nominal_governs[k] == r.nominal.governs
    assert reached > 4
    with pytest.raises(mphi.InputError) as error:
        mphi.interaction(COLUMN, points=5, strength_drop=2)
    assert error.value.code == "F6701"


def test_the_picture_draws_both_curves_the_points_and_the_actions(beam_diagram):
    pytest.importorskip("matplotlib")
    ax = beam_diagram.plot(actions=[(0, 50), (500, -400)])
    labels = [line.get_label() for line in ax.get_lines()]
    assert any("positive" in s for s in labels) and any("negative" in s for s in labels)
    for name in ("first yield", "nominal", "ultimate"):
        assert any(s.startswith(name + ", ") for s in labels), name
    assert any(s.startswith("N* = 0 kN, M* = 50 kN·m: inside") for s in labels)
    assert any(s.startswith("N* = 500 kN, M* = -400 kN·m: outside") for s in labels)


def test_a_bad_request_or_section_raises():
    with pytest.raises(ValueError):
        mphi.interaction(BEAM, points=1)
    with pytest.raises(mphi.InputError) as error:
        mphi.interaction(mphi.Section(300, 500, 35, 500, 40, 60, 40, []))
    assert error.value.code == "F6601"
