"""Arguments the module refuses rather than takes as something the caller did not mean, and
what a call survives: every wrong kind of number is a TypeError that names the argument, a
sweep whose threads cannot all be started raises RuntimeError with no thread left behind,
and read_input waiting on a pipe lets other threads run and stops at Ctrl-C."""

import fractions
import math
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import mphi

FIELDS = dict(width=350, height=700, fc=35, fy=500, cover_bottom=50, cover_top=50,
              cover_side=40, bar_areas=[1473, 402], confinement=1.1)
BEAM = mphi.Section(**FIELDS)

NOT_NUMBERS = {
    "a string": "50",
    "True": True,
    "numpy's True": np.bool_(True),
    "a complex number": 1 + 2j,
    "numpy's complex": np.complex128(50),
    "None": None,
    "a list": [50],
    "an array of one": np.array([50.0]),
}

NOT_LISTS_OF_NUMBERS = {
    "a string": "1473",
    "strings": ["1473", "402"],
    "a bool among them": [1473, True],
    "a boolean array": np.array([True, False]),
    "a complex array": np.array([1473, 402], dtype=complex),
    "a 2-D array": np.array([[1473, 402], [402, 1473]]),
    "nested lists": [[1473, 402]],
    "a string array": np.array(["1473", "402"]),
    "a complex among them": [1473, 402j],
}


def section_with(**change):
    return mphi.Section(**{**FIELDS, **change})


@pytest.mark.parametrize("field", [f for f in FIELDS if f != "bar_areas"])
@pytest.mark.parametrize("value", NOT_NUMBERS.values(), ids=NOT_NUMBERS.keys())
def test_a_section_field_must_be_a_real_number(field, value):
    with pytest.raises(TypeError, match=f"^{field} must be a number"):
        section_with(**{field: value})


@pytest.mark.parametrize("value", NOT_LISTS_OF_NUMBERS.values(), ids=NOT_LISTS_OF_NUMBERS.keys())
def test_bar_areas_must_be_numbers_in_one_dimension(value):
    with pytest.raises(TypeError, match="^bar_areas must"):
        section_with(bar_areas=value)


@pytest.mark.parametrize("value", NOT_NUMBERS.values(), ids=NOT_NUMBERS.keys())
def test_an_axial_load_must_be_a_real_number(value):
    for call in (lambda: mphi.analyse(BEAM, value), lambda: mphi.check(BEAM, value),
                 lambda: BEAM.input_text(value)):
        with pytest.raises(TypeError, match="^axial_load must be a number"):
            call()


@pytest.mark.parametrize("value", NOT_LISTS_OF_NUMBERS.values(), ids=NOT_LISTS_OF_NUMBERS.keys())
def test_the_loads_of_a_sweep_must_be_numbers_in_one_dimension(value):
    with pytest.raises(TypeError, match="^axial_loads must"):
        mphi.sweep(BEAM, value, threads=1)


@pytest.mark.parametrize("value", NOT_LISTS_OF_NUMBERS.values(), ids=NOT_LISTS_OF_NUMBERS.keys())
def test_the_loads_of_analyse_many_must_be_numbers_in_one_dimension(value):
    with pytest.raises(TypeError, match="^axial_loads must"):
        mphi.analyse_many([BEAM, BEAM], value, threads=1)


@pytest.mark.parametrize("threads", [1.5, 4.0, "4", True, np.float64(2), [2]],
                         ids=["1.5", "4.0", "'4'", "True", "numpy float", "a list"])
def test_threads_must_be_a_whole_number(threads):
    for call in (lambda: mphi.sweep(BEAM, [0, 50], threads=threads),
                 lambda: mphi.analyse_many([BEAM, BEAM], [0, 50], threads=threads)):
        with pytest.raises(TypeError, match="^threads must be a whole number"):
            call()


@pytest.mark.parametrize("where", ["legs_x", "legs_y", "bars_per_row"])
@pytest.mark.parametrize("value", [2.5, 4.0, "4", True], ids=["2.5", "4.0", "'4'", "True"])
def test_the_counts_of_hoop_confinement_must_be_whole_numbers(where, value):
    column = mphi.Section(450, 450, 40, 460, 45, 45, 30, [1257, 628, 628, 1257], confinement=1.3)
    hoops = dict(diameter=10, spacing=100, legs_x=4, legs_y=4, yield_strength=420)
    bars = [4, 2, 2, 4]
    with pytest.raises(TypeError, match=f"^{where} must be a whole number"):
        if where == "bars_per_row":
            mphi.hoop_confinement(column, mphi.Hoops(**hoops), [4, value, 2, 4])
        else:
            mphi.hoop_confinement(column, mphi.Hoops(**{**hoops, where: value}), bars)
    numpy_counts = mphi.Hoops(**{**hoops, "legs_x": np.int64(4), "legs_y": np.uint8(4)})
    assert mphi.hoop_confinement(column, numpy_counts, [np.int32(4), 2, 2, 4]).section.confinement > 1


def test_numpy_scalars_and_other_real_numbers_stay_accepted():
    section = mphi.Section(np.float32(350), np.int64(700), np.uint8(35), np.float64(500),
                           fractions.Fraction(50), np.array(50.0), 40, np.array([1473, 402]),
                           np.float16(1.1))
    assert section == mphi.Section(350, 700, 35, 500, 50, 50, 40, [1473, 402], float(np.float16(1.1)))
    assert all(type(v) is float for v in section.bar_areas)
    assert section.bar_areas == (1473.0, 402.0)
    assert mphi.Section(350, 700, 35, 500, 50, 50, 40, np.int32(804)).bar_areas == (804.0,)
    expected = mphi.analyse(section, 50)
    for load in (np.int16(50), np.float32(50), np.array(50)):
        assert mphi.analyse(section, load).output_text == expected.output_text
    s = mphi.sweep(section, np.array([50, 60], dtype=np.int64), threads=np.int8(2))
    assert s.axial_load.tolist() == [50.0, 60.0] and s.error.tolist() == [None, None]
    assert len(mphi.sweep(section, (50.0, np.float32(60)), threads=10 ** 30)) == 2


def run_python(code, timeout=120):
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, timeout=timeout, env=env)


# In a child, whose address space is limited to what it uses plus 512 MiB, so that a few
# dozen thread stacks of 8 MiB fit and the next cannot be had: sweep asks for 40000 threads
# (and 1000), gets RuntimeError, and afterwards the process has the threads it had before
# the call and still sweeps on two.
THREADS_REFUSED = """
    import re, resource, threading
    import numpy as np
    import mphi

    def threads_now():
        return int(re.search(r"Threads:\\s+(\\d+)", open("/proc/self/status").read()).group(1))

    def address_space_now():
        return int(re.search(r"VmSize:\\s+(\\d+) kB", open("/proc/self/status").read()).group(1)) * 1024

    column = mphi.Section(450, 450, 40, 460, 45, 45, 30, [1257, 628, 628, 1257], confinement=1.3)
    before = threads_now()
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    resource.setrlimit(resource.RLIMIT_AS, (address_space_now() + (512 << 20), hard))
    for threads in (40000, 1000):
        try:
            mphi.sweep(column, np.zeros(threads), threads=threads)
        except RuntimeError as error:
            assert re.fullmatch(r"the analyses could not start their threads: .+", str(error)), str(error)
            print("refused:", error)
        else:
            raise SystemExit("%d threads were all started" % threads)
        assert threads_now() == before, (threads_now(), before)
    resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
    s = mphi.sweep(column, [0, 100], threads=2)
    assert s.error.tolist() == [None, None]
    print("alive with", threads_now(), "threads")
"""


def test_a_sweep_whose_threads_cannot_be_started_raises_and_leaves_none_running():
    if not os.path.exists("/proc/self/status"):
        pytest.skip("the thread count is read from /proc")
    done = run_python(THREADS_REFUSED)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.count("refused: the analyses could not start") == 2
    assert "alive with" in done.stdout
    assert "terminate" not in done.stderr


# read_input on a FIFO waits for its writer without the GIL: another Python thread runs
# meanwhile (first the writer itself, which writes in pieces, then a counting thread), and
# Ctrl-C stops the wait. In a child: a reading that held the GIL would hang it, and the
# timeout says so.
PIPE_READING = """
    import os, signal, sys, tempfile, threading, time
    import mphi

    beam_input = sys.argv[1]
    folder = tempfile.mkdtemp()
    fifo = os.path.join(folder, "input_2.txt")
    os.mkfifo(fifo)
    data = open(beam_input, "rb").read()

    def write():
        time.sleep(0.2)
        with open(fifo, "wb") as pipe:
            for start in range(0, len(data), 9):
                pipe.write(data[start:start + 9])
                pipe.flush()
                time.sleep(0.01)

    writer = threading.Thread(target=write)
    writer.start()
    assert mphi.read_input(fifo) == mphi.read_input(beam_input)
    writer.join()
    print("read from a Python writer")

    counted = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counted[0] += 1

    counter = threading.Thread(target=count)
    counter.start()
    threads_before = threading.active_count()
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    start = time.perf_counter()
    try:
        mphi.read_input(fifo)
    except KeyboardInterrupt:
        waited = time.perf_counter() - start
    else:
        raise SystemExit("read_input returned")
    during = counted[0]
    stop.set()
    counter.join()
    timer.join()
    assert 0.4 < waited < 2.5, waited
    assert during > 1000, during  # the counting thread ran while read_input waited
    assert threading.active_count() == threads_before - 1
    print("interrupted after %.2f s" % waited)
"""


def test_read_input_on_a_pipe_lets_other_threads_run_and_stops_at_ctrl_c():
    if not hasattr(os, "mkfifo"):
        pytest.skip("no FIFOs here")
    beam_input = os.path.join(os.path.dirname(__file__), "..", "data", "reference-runs",
                              "beam-cracking", "input_2.txt")
    try:
        done = subprocess.run([sys.executable, "-c", textwrap.dedent(PIPE_READING), beam_input],
                              capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        pytest.fail("read_input held the GIL: the child hung")
    assert done.returncode == 0, done.stdout + done.stderr
    assert "read from a Python writer" in done.stdout and "interrupted after" in done.stdout


# ±∞ and NaN are numbers to Python, so the module takes them as arguments; the library then
# refuses them before it forms anything, with an error that names the setting.
NOT_FINITE = {"+inf": math.inf, "-inf": -math.inf, "NaN": math.nan}


@pytest.mark.parametrize("setting", ["steel_modulus", "concrete_modulus", "tensile_strength",
                                     "peak_strain"])
@pytest.mark.parametrize("value", NOT_FINITE.values(), ids=NOT_FINITE.keys())
def test_a_material_setting_that_is_not_finite_is_refused_naming_it(setting, value):
    materials = mphi.Materials(**{setting: value})
    with pytest.raises(mphi.InputError) as refused:
        mphi.analyse(BEAM, 50, materials=materials)
    assert refused.value.code == "F6701" and refused.value.message.startswith(setting + ":")
    s = mphi.sweep(BEAM, [0, 50], threads=2, materials=materials)
    assert s.error.tolist() == ["F6701", "F6701"]


@pytest.mark.parametrize("field", ["diameter", "spacing", "yield_strength", "ultimate_strain"])
@pytest.mark.parametrize("value", NOT_FINITE.values(), ids=NOT_FINITE.keys())
def test_a_hoop_value_that_is_not_finite_is_refused_naming_it(field, value):
    column = mphi.Section(450, 450, 40, 460, 45, 45, 30, [1257, 628, 628, 1257], confinement=1.3)
    hoops = dict(diameter=10, spacing=100, legs_x=4, legs_y=4, yield_strength=420)
    with pytest.raises(mphi.InputError) as refused:
        mphi.hoop_confinement(column, mphi.Hoops(**{**hoops, field: value}), [4, 2, 2, 4])
    assert refused.value.code == "F6701"
    assert refused.value.message.startswith(f"hoops.{field}:"), refused.value.message


# Every field of a section as ±∞ or NaN: each door refuses it with F6700 naming the field,
# the axial load included (an argument of the call, not of the section).
SECTION_FIELDS = ["axial_load"] + [f for f in FIELDS if f != "bar_areas"] + ["bar_areas[0]",
                                                                           "bar_areas[1]"]
HOOPED = dict(width=450, height=450, fc=40, fy=460, cover_bottom=45, cover_top=45,
              cover_side=30, bar_areas=[1257, 628, 628, 1257], confinement=1.3)


def hooped_with(field, value):
    """The hooped column with the field set, and the axial load of the call."""
    fields = dict(HOOPED, bar_areas=list(HOOPED["bar_areas"]))
    load = 500.0
    if field == "axial_load":
        load = value
    elif field.startswith("bar_areas["):
        fields["bar_areas"][int(field[10])] = value
    else:
        fields[field] = value
    return mphi.Section(**fields), load


def assert_not_finite(refused, field):
    assert refused.value.code == "F6700"
    assert refused.value.file_name == field
    assert refused.value.message.startswith(field + " is "), refused.value.message


@pytest.mark.parametrize("field", SECTION_FIELDS)
@pytest.mark.parametrize("value", NOT_FINITE.values(), ids=NOT_FINITE.keys())
def test_a_section_field_that_is_not_finite_is_refused_naming_it(field, value):
    section, load = hooped_with(field, value)
    with pytest.raises(mphi.InputError) as refused:
        mphi.analyse(section, load)
    assert_not_finite(refused, field)
    with pytest.raises(mphi.InputError) as refused:
        mphi.full_response(section, load)
    assert_not_finite(refused, field)
    warnings = mphi.check(section, load)
    assert [w.field for w in warnings] == [field]
    if field != "axial_load":
        s = mphi.sweep(section, [0, 50], threads=2)
        assert s.error.tolist() == ["F6700", "F6700"]
        with pytest.raises(mphi.InputError) as refused:
            mphi.derived_quantities(section)
        assert_not_finite(refused, field)
        hoops = mphi.Hoops(diameter=10, spacing=100, legs_x=4, legs_y=4, yield_strength=420)
        with pytest.raises(mphi.InputError) as refused:
            mphi.hoop_confinement(section, hoops, [4, 2, 2, 4])
        assert_not_finite(refused, field)
