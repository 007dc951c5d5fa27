"""check(): each warning on a section made to provoke it, none on the shipped examples and
the reference runs that complete, and the analysis never refused for a warning."""

import dataclasses

import pytest

import mphi

from conftest import EXAMPLES, REFERENCE_RUNS, run_folders

BEAM = mphi.Section(350, 700, 35, 500, 50, 50, 40, [1473, 402], confinement=1.1)


@pytest.mark.parametrize("folder", run_folders(EXAMPLES, REFERENCE_RUNS), ids=lambda p: p.name)
def test_no_warning_on_the_examples_and_the_complete_reference_runs(folder):
    section, load = mphi.read_input(folder / "input_2.txt")
    try:
        mphi.analyse(section, load)
    except mphi.MphiError:
        pytest.skip("the run stops")
    assert mphi.check(section, load) == []


# (changes of the beam, axial load, the fields warned about, a phrase of the first warning)
PROVOKING = {
    "covers overlap": ({"cover_bottom": 360, "cover_top": 360}, 50, ["cover_top"], "overlap"),
    "bottom cover outside": ({"cover_bottom": -5}, 50, ["cover_bottom"], "outside"),
    "top cover outside": ({"cover_top": 700}, 50, ["cover_top", "cover_top"], "outside"),
    "side cover of half the width": ({"cover_side": 175}, 50, ["cover_side"], "half the width"),
    "K below 1": ({"confinement": 0.8}, 50, ["confinement"], "below 1"),
    "empty bottom row": ({"bar_areas": [0, 402]}, 50, ["bar_areas"], "yield of nothing"),
    "lengths in metres": ({"width": 0.35, "height": 0.7, "cover_bottom": 0.05, "cover_top": 0.05,
                           "cover_side": 0.04}, 50, ["width", "height"], "looks like metres"),
    "covers in metres": ({"cover_bottom": 0.05, "cover_top": 0.05, "cover_side": 0.04}, 50,
                         ["cover_bottom", "cover_top", "cover_side"], "looks like metres"),
    "fc below 8": ({"fc": 5}, 50, ["fc"], "below 8"),
    "beyond the squash load": ({}, 20000, ["axial_load"], "squash load"),
    "beyond the steel in tension": ({}, -1000, ["axial_load"], "steel carries"),
    "eleven rows": ({"bar_areas": [100] * 11}, 50, ["bar_areas"], "1 to 10"),
}


@pytest.mark.parametrize("name", PROVOKING)
def test_each_warning_on_a_section_made_to_provoke_it(name):
    changes, load, fields, phrase = PROVOKING[name]
    warnings = mphi.check(dataclasses.replace(BEAM, **changes), load)
    assert [w.field for w in warnings] == fields
    assert phrase in warnings[0].message
    assert str(warnings[0]) == f"{warnings[0].field}: {warnings[0].message}"


def test_the_compression_warning_uses_the_models_own_capacity():
    # The model's capacity, not the code's 0.85 fc b h + fy As, so that check never says
    # "cannot carry it" of a load that an analysis balances; the code value is quoted as such.
    capacity = mphi._mphi.compression_capacity(BEAM._input(0.0))[0]
    assert capacity > BEAM.squash_load
    just_below, just_above = capacity * (1 - 1e-12), capacity * (1 + 1e-12)
    assert mphi.check(BEAM, just_below) == []
    assert mphi.check(BEAM, BEAM.squash_load * 1.01) == []
    warnings = mphi.check(BEAM, just_above)
    assert [w.field for w in warnings] == ["axial_load"]
    assert f"compression capacity {capacity:.4g} kN" in warnings[0].message
    assert "the code's squash load 0.85 fc b h + fy As" in warnings[0].message
    assert mphi.check(BEAM, -BEAM.tension_capacity) == []


def test_a_warning_does_not_refuse_the_analysis():
    weak_core = dataclasses.replace(BEAM, confinement=0.95)
    assert mphi.check(weak_core, 50)
    assert mphi.analyse(weak_core, 50).complete
