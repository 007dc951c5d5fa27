"""What the tests of the Python module share: the repository's runs and the built program.

CTest runs them with PYTHONPATH at the build's python/ folder and MPHI_EXECUTABLE at the
program; run by hand, the program is looked for in build/."""

import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
REFERENCE_RUNS = ROOT / "tests" / "data" / "reference-runs"
GOLDEN = ROOT / "tests" / "data" / "golden"


def run_folders(*roots):
    return sorted(p for root in roots for p in root.iterdir() if (p / "input_2.txt").exists())


def recorded(path):
    """A file of a recorded run as bytes; a file the run did not leave is empty."""
    return path.read_bytes() if path.exists() else b""


class ProgramRun:
    def __init__(self, folder, completed):
        self.exit_status = completed.returncode
        self.stderr = completed.stderr
        self.output = recorded(folder / "output.txt")
        self.mom_curv = recorded(folder / "mom_curv.txt")


@pytest.fixture(scope="session")
def program():
    path = os.path.abspath(os.environ.get("MPHI_EXECUTABLE", ROOT / "build" / "mphi"))
    if not os.access(path, os.X_OK):
        pytest.skip(f"the program is not built ({path})")
    return path


@pytest.fixture
def run_program(program, tmp_path):
    """Runs the program on an input file's text (str or bytes) in a fresh folder, which may
    hold earlier result files."""
    count = 0

    def run(input_text, earlier=None):
        nonlocal count
        count += 1
        folder = tmp_path / f"run{count}"
        folder.mkdir()
        for name, content in (earlier or {}).items():
            (folder / name).write_bytes(content)
        data = input_text.encode() if isinstance(input_text, str) else input_text
        (folder / "input_2.txt").write_bytes(data)
        completed = subprocess.run([program], cwd=folder, capture_output=True, timeout=60)
        return ProgramRun(folder, completed)

    return run
