"""Many different sections in one call: each entry is one analyse of its section, bit for
bit, on one thread or many; the arrays keep a few numbers per analysis, the Results are
made when asked for."""

import dataclasses
import math
import tracemalloc

import numpy as np
import pytest

import mphi

COLUMN = mphi.Section(450, 450, 40, 460, 45, 45, 30, [1257, 628, 628, 1257], confinement=1.3)
QUANTITIES = ["cracking_moment", "cracking_curvature", "yield_moment", "yield_curvature",
              "effective_stiffness"]


def bits(values):
    return np.asarray(values, dtype=float).view(np.uint64).tolist()


def generated_sections(n, seed=23):
    """Columns and beams of every shape the generator reaches, some under loads no yield
    search balances, with a few that stop at once: no height, no bar rows."""
    rng = np.random.default_rng(seed)
    sections, loads = [], []
    for _ in range(n):
        h = float(rng.uniform(250, 900))
        rows = int(rng.integers(1, 11))
        s = mphi.Section(width=float(rng.uniform(200, 700)), height=h,
                         fc=float(rng.uniform(20, 60)), fy=float(rng.uniform(300, 600)),
                         cover_bottom=float(rng.uniform(25, 70)), cover_top=float(rng.uniform(25, 70)),
                         cover_side=float(rng.uniform(20, 50)),
                         bar_areas=[float(a) for a in rng.uniform(0, 3000, rows)],
                         confinement=float(rng.choice([1.0, rng.uniform(1, 1.6)])))
        sections.append(s)
        loads.append(float(rng.uniform(-0.3, 1.2)) * s.squash_load)
    sections += [dataclasses.replace(COLUMN, height=0), dataclasses.replace(COLUMN, bar_areas=[])]
    loads += [100.0, 0.0]
    return sections, loads


SECTIONS, LOADS = generated_sections(60)


def one_at_a_time(section, load):
    try:
        r = mphi.analyse(section, load)
    except mphi.MphiError as error:
        return [math.nan] * 5, None, error.code, error
    crack = r.cracking or mphi.CrackingPoint(math.nan, math.nan, math.nan)
    return ([crack.moment, crack.curvature, r.yield_point.moment, r.yield_point.curvature,
             r.effective_stiffness], r.yield_point.governs, None, r)


@pytest.fixture(scope="module")
def expected():
    return [one_at_a_time(s, load) for s, load in zip(SECTIONS, LOADS)]


@pytest.mark.parametrize("threads", [1, 3, None], ids=["1 thread", "3 threads", "all cores"])
def test_analyse_many_equals_one_analyse_per_section_bit_for_bit(threads, expected):
    many = mphi.analyse_many(SECTIONS, LOADS, threads=threads)
    assert len(many) == len(SECTIONS) and many.sections == tuple(SECTIONS)
    assert bits(many.axial_load) == bits(LOADS)
    for k, name in enumerate(QUANTITIES):
        assert bits(getattr(many, name)) == bits([row[0][k] for row in expected]), name
    assert many.governs.tolist() == [row[1] for row in expected]
    assert many.error.tolist() == [row[2] for row in expected]


def test_the_results_made_later_are_those_of_one_analyse(expected):
    many = mphi.analyse_many(SECTIONS, LOADS, threads=2)
    for made, (_, _, code, result) in zip(many.results, expected):
        assert type(made) is type(result)
        if code is None:
            assert made.output_text == result.output_text
            assert made.mom_curv_text == result.mom_curv_text
        else:
            assert made.code == code and made.report == result.report


def test_the_generated_sections_reach_every_outcome(expected):
    codes = {row[2] for row in expected}
    assert {None, "M6300", "M6103", "F6601"} <= codes
    assert {row[1] for row in expected} == {"steel", "concrete", None}


def test_one_load_serves_every_section_and_the_counts_must_agree():
    many = mphi.analyse_many([COLUMN, dataclasses.replace(COLUMN, fc=30)], 500)
    assert many.axial_load.tolist() == [500, 500]
    assert many.yield_moment[0] == mphi.analyse(COLUMN, 500).yield_point.moment
    assert many.axial_load_ratio.tolist() == [500 / COLUMN.gross_capacity, 500 / (30 * 450 * 450 / 1000)]
    with pytest.raises(ValueError, match="one axial load per section"):
        mphi.analyse_many([COLUMN] * 3, [1, 2])
    with pytest.raises(TypeError, match="mphi.Section"):
        mphi.analyse_many([COLUMN, COLUMN._input(0)], 0)
    with pytest.raises(ValueError):
        mphi.analyse_many([COLUMN], 0, threads=0)
    assert len(mphi.analyse_many([], [])) == 0


def test_results_are_made_when_first_asked_for_and_then_kept():
    s = mphi.sweep(COLUMN, [0, 500, 900])
    assert s.results._made == {}
    first = s.results[-1]
    assert s.results[2] is first and list(s.results._made) == [2]
    assert first.output_text == mphi.analyse(COLUMN, 900).output_text
    assert [r.axial_load for r in s.results[0:2]] == [0, 500]
    with pytest.raises(IndexError):
        s.results[3]


@pytest.mark.parametrize("run", ["sweep", "analyse_many"])
def test_the_memory_kept_per_load_stays_below_300_bytes(run):
    # The section stops at once (no height), so the measure costs no time: what is kept
    # per entry does not depend on how far an analysis got.
    flat = dataclasses.replace(COLUMN, height=0)
    n = 20000
    loads = np.linspace(0, 1000, n)
    sections = [flat] * n
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        kept = mphi.sweep(flat, loads) if run == "sweep" else mphi.analyse_many(sections, loads)
        per_load = (tracemalloc.get_traced_memory()[0] - before) / n
    finally:
        tracemalloc.stop()
    assert len(kept) == n and kept.error[0] == "M6103"
    assert per_load < 300, per_load


REFUSED_THREADS = """
import resource, sys
import mphi
column = mphi.Section(450, 450, 40, 460, 45, 45, 30, [1257, 628, 628, 1257], confinement=1.3)
with open("/proc/self/statm") as f:
    used = int(f.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (40 << 20), used + (40 << 20)))
for run in (lambda: mphi.sweep(column, [500] * 2000, threads=64),
            lambda: mphi.analyse_many([column] * 2000, 500, threads=64)):
    try:
        run()
    except RuntimeError as error:
        print("RuntimeError", "could not start their threads" in str(error))
    else:
        print("no error")
"""


def test_threads_the_system_refuses_raise_runtime_error_and_the_process_goes_on():
    import subprocess
    import sys
    # In a child: the cap on the address space is the whole process's.
    done = subprocess.run([sys.executable, "-c", REFUSED_THREADS], capture_output=True,
                          text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split("\n")[:2] == ["RuntimeError True", "RuntimeError True"]


def test_material_settings_reach_every_analysis_of_a_sweep_analyse_many_and_a_diagram():
    materials = mphi.Materials(concrete_modulus=30000, peak_strain=0.0025, tension=False)
    loads = [0.0, 800.0, 2500.0]
    s = mphi.sweep(COLUMN, loads, materials=materials)
    many = mphi.analyse_many([COLUMN] * 3, loads, materials=materials)
    for k, load in enumerate(loads):
        r = mphi.analyse(COLUMN, load, materials)
        assert bits([s.yield_moment[k], many.yield_moment[k]]) == bits([r.yield_point.moment] * 2)
        assert s.results[k].output_text == r.output_text
        assert many.results[k].mom_curv_text == r.mom_curv_text
    assert s.results[0].output_text != mphi.analyse(COLUMN, 0).output_text
    d = mphi.interaction(COLUMN, points=5, materials=materials)
    k = int(np.flatnonzero(d.positive.axial_load == 0)[0])
    assert d.positive.first_yield_moment[k] == mphi.analyse(COLUMN, 0, materials).yield_point.moment


def test_the_arrays_report_progress_and_stop_on_an_exception_in_python():
    from mphi import _mphi
    counts = []
    _mphi.sweep_summaries(COLUMN._input(0), np.linspace(0, 2000, 400), 2, counts.append)
    assert counts[-1] == 400 and counts == sorted(counts) and len(set(counts)) == len(counts)

    def interrupt(done):
        raise KeyboardInterrupt
    with pytest.raises(KeyboardInterrupt):
        _mphi.many_summaries([COLUMN] * 4000, np.full(4000, 500.0), 2, interrupt)
