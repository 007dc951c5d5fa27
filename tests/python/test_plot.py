"""The pictures: the curve of a result with its cracking and yield points, and a sweep's
yield moment and stiffness ratio against N/(fc b h), failed loads left out."""

import math

import numpy as np
import pytest

import mphi

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

BEAM = mphi.Section(350, 700, 35, 500, 50, 50, 40, [1473, 402], confinement=1.1)


@pytest.fixture(autouse=True)
def close_figures():
    yield
    plt.close("all")


def line_labelled(ax, label):
    (line,) = [l for l in ax.get_lines() if l.get_label() == label]
    return line


def test_a_result_draws_its_curve_and_marks_cracking_and_yield():
    result = mphi.analyse(BEAM, 50)
    ax = result.plot()
    curve = line_labelled(ax, "M–φ curve")
    assert curve.get_xdata().tolist() == (result.curve.curvature * 1e6).tolist()
    assert curve.get_ydata().tolist() == result.curve.moment.tolist()
    crack = line_labelled(ax, "cracking")
    assert crack.get_ydata().tolist() == [result.cracking.moment]
    first_yield = line_labelled(ax, "first yield (steel)")
    assert first_yield.get_xdata().tolist() == [result.yield_point.curvature * 1e6]
    assert "N = 50 kN" in ax.get_title()
    assert "kN·m" in ax.get_ylabel() and "10⁻⁶/mm" in ax.get_xlabel()


def test_without_a_cracking_point_only_yield_is_marked_on_the_axes_given():
    column, load = mphi.Section(500, 500, 40, 500, 55, 55, 45, [1473, 982, 982, 1473], 1.3), 8000
    result = mphi.analyse(column, load)
    assert result.cracking is None
    fig, ax = plt.subplots()
    assert result.plot(ax) is ax
    labels = [l.get_label() for l in ax.get_lines()]
    assert "cracking" not in labels and "first yield (concrete)" in labels
    assert "no cracking point" in ax.get_title()


def test_a_sweep_draws_the_analysed_loads_against_the_load_ratio():
    loads = np.linspace(-0.2, 0.8, 21) * BEAM.squash_load
    s = mphi.sweep(BEAM, loads)
    assert any(e is not None for e in s.error)  # the strongest tensions fail
    ax_moment, ax_stiffness = mphi.plot_sweep(s)
    ratio = loads / (35 * 350 * 700 / 1000)
    gross = 5000 * math.sqrt(35) * 350 * 700 ** 3 / 12 / 1e9
    for governs, label in (("steel", "first yield of the bottom bars"),
                           ("concrete", "top face at 0.002")):
        chosen = s.governs == governs
        assert chosen.any()
        moment = line_labelled(ax_moment, label)
        assert moment.get_xdata().tolist() == ratio[chosen].tolist()
        assert moment.get_ydata().tolist() == s.yield_moment[chosen].tolist()
        stiffness = line_labelled(ax_stiffness, label)
        assert np.allclose(stiffness.get_ydata(), s.effective_stiffness[chosen] / gross, rtol=1e-12)
    assert "left out" in ax_moment.figure.texts[0].get_text()
