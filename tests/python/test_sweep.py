"""A sweep is one analysis per load, bit for bit, on one thread or many; a failed load does
not stop it."""

import math
import time

import numpy as np
import pytest

import mphi
from mphi import _mphi

COLUMN = mphi.Section(450, 450, 40, 460, 45, 45, 30, [1257, 628, 628, 1257], confinement=1.3)

# From beyond the steel in tension to beyond the yield search in compression: loads with
# and without a cracking point, steel and concrete governing, and failed loads.
LOADS = np.concatenate([np.linspace(-0.4, 1.4, 73) * COLUMN.squash_load, [0.0, -0.0, 1e-300]])

QUANTITIES = ["cracking_moment", "cracking_curvature", "yield_moment", "yield_curvature",
              "effective_stiffness"]


def bits(values):
    return np.asarray(values, dtype=float).view(np.uint64).tolist()


def expected_row(load):
    """The sweep's entries of one load from one analyse."""
    try:
        r = mphi.analyse(COLUMN, load)
    except mphi.AnalysisError as error:
        return [math.nan] * 5, None, error.code, error.partial
    crack = r.cracking or mphi.CrackingPoint(math.nan, math.nan, math.nan)
    return ([crack.moment, crack.curvature, r.yield_point.moment, r.yield_point.curvature,
             r.effective_stiffness], r.yield_point.governs, None, r)


@pytest.fixture(scope="module")
def expected():
    return [expected_row(load) for load in LOADS]


@pytest.mark.parametrize("threads", [1, 3, None], ids=["1 thread", "3 threads", "all cores"])
def test_a_sweep_equals_one_analyse_per_load_bit_for_bit(threads, expected):
    s = mphi.sweep(COLUMN, LOADS, threads=threads)
    assert len(s) == len(LOADS)
    assert bits(s.axial_load) == bits(LOADS)
    for k, name in enumerate(QUANTITIES):
        assert bits(getattr(s, name)) == bits([row[0][k] for row in expected]), name
    assert s.governs.tolist() == [row[1] for row in expected]
    assert s.error.tolist() == [row[2] for row in expected]
    for outcome, (_, _, code, result) in zip(s.results, expected):
        got = outcome if code is None else outcome.partial
        assert isinstance(outcome, mphi.Result if code is None else mphi.AnalysisError)
        assert got.output_text == result.output_text and got.mom_curv_text == result.mom_curv_text
        assert bits(got.curve.ref_strain) == bits(result.curve.ref_strain)


def test_the_loads_reach_every_outcome(expected):
    codes = [row[2] for row in expected]
    assert codes[0] == "M6300" and codes[72] == "M6300"  # beyond the steel, beyond the yield search
    assert {row[1] for row in expected} == {"steel", "concrete", None}
    assert any(row[2] is None and math.isnan(row[0][0]) for row in expected)  # no cracking point


def test_a_sweep_takes_sections_faults_and_shapes_as_they_come():
    zero_height = mphi.Section(450, 0, 40, 460, 45, 45, 30, [1257, 1257])
    s = mphi.sweep(zero_height, np.array([100, 200]), threads=2)
    assert s.error.tolist() == ["M6103", "M6103"]
    assert np.isnan(s.yield_moment).all() and s.governs.tolist() == [None, None]
    empty = mphi.sweep(COLUMN, [])
    assert len(empty) == 0 and empty.yield_moment.shape == (0,)
    bad_rows = mphi.sweep(mphi.Section(450, 450, 40, 460, 45, 45, 30, []), [0])
    assert isinstance(bad_rows.results[0], mphi.InputError) and bad_rows.error[0] == "F6601"
    with pytest.raises(ValueError):
        mphi.sweep(COLUMN, [0], threads=0)


def test_a_load_without_a_yield_point_at_positive_curvature_is_nan_with_its_code():
    # The column 500x500 of the reference runs yield-none-tension and yield-none-compression.
    column = mphi.Section(500, 500, 40, 500, 50, 50, 40, [1473, 982, 1473], confinement=1.2)
    s = mphi.sweep(column, [-1964, 0, 11500], threads=2)
    assert s.error.tolist() == ["M6301", None, "M6301"]
    for name in QUANTITIES:
        values = getattr(s, name)
        assert math.isnan(values[0]) and math.isnan(values[2]), name
    assert s.yield_curvature[1] > 0
    assert s.governs.tolist() == [None, "steel", None]
    # The analysis error keeps the cracking records as its partial result.
    assert s.results[2].partial.yield_point is None
    assert s.results[2].partial.output_text.count(b"\r\n") == 2


def test_the_axial_load_ratio_is_n_over_fc_b_h():
    s = mphi.sweep(COLUMN, [0, 810])
    assert s.axial_load_ratio.tolist() == [0, 810 / (40 * 450 * 450 / 1000)]


def test_progress_is_reported_while_the_threads_run_and_ends_at_the_count():
    counts = []
    _mphi.sweep(COLUMN._input(0), list(np.linspace(0, 2000, 400)), 2, counts.append)
    assert counts[-1] == 400
    assert counts == sorted(counts) and len(set(counts)) == len(counts)


def test_an_exception_in_python_stops_the_sweep_and_is_raised():
    def interrupt(done):
        raise KeyboardInterrupt
    with pytest.raises(KeyboardInterrupt):
        _mphi.sweep(COLUMN._input(0), list(np.linspace(0, 2000, 4000)), 2, interrupt)


def test_the_progress_bar_shows_on_a_terminal_only(monkeypatch):
    pytest.importorskip("tqdm")
    from mphi import sweeping
    monkeypatch.setattr(sweeping.sys.stderr, "isatty", lambda: False, raising=False)
    assert sweeping._progress_bar(10) is None
    monkeypatch.setattr(sweeping.sys.stderr, "isatty", lambda: True, raising=False)
    bar = sweeping._progress_bar(10)
    assert bar.total == 10 and bar.delay == 1.0
    bar.close()


def test_ctrl_c_stops_a_running_sweep():
    signal = pytest.importorskip("signal")

    def ctrl_c(signum, frame):
        raise KeyboardInterrupt

    previous = signal.signal(signal.SIGALRM, ctrl_c)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.05)
        start = time.perf_counter()
        with pytest.raises(KeyboardInterrupt):
            mphi.sweep(COLUMN, np.linspace(0, 2000, 40000), threads=2)
        assert time.perf_counter() - start < 2  # the whole sweep would take about 8 s
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)


def test_analyses_from_python_threads_at_once_give_the_bits_of_one_at_a_time(expected):
    from concurrent.futures import ThreadPoolExecutor
    with ThreadPoolExecutor(4) as pool:
        rows = list(pool.map(expected_row, LOADS))
    for (values, governs, code, result), (e_values, e_governs, e_code, e_result) in zip(rows, expected):
        assert bits(values) == bits(e_values) and (governs, code) == (e_governs, e_code)
        assert result.mom_curv_text == e_result.mom_curv_text
