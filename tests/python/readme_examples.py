"""The Python examples of the README's section "Using mphi from Python": its ```python
blocks, run one after the other in a folder. The tests run them; run as a script, this
draws the two pictures the README shows into docs/:

    PYTHONPATH=build/python /usr/bin/python3 tests/python/readme_examples.py
"""

import os
import pathlib
import re
import shutil
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
SECTION = "## Using mphi from Python"

# The picture each example saves, and where the README shows it.
PICTURES = {"beam-350x700.png": "docs/python-beam-350x700.png",
            "column-sweep.png": "docs/python-column-sweep.png"}


def readme_blocks():
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    section = text[text.index(SECTION):]
    following = section.find("\n## ", len(SECTION))
    section = section if following < 0 else section[:following]
    return re.findall(r"```python\n(.*?)```", section, flags=re.S)


def run_blocks(folder):
    """Runs every block in folder with the Agg backend; returns what they printed."""
    import contextlib
    import io

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    printed = io.StringIO()
    here = os.getcwd()
    os.chdir(folder)
    try:
        for block in readme_blocks():
            with contextlib.redirect_stdout(printed):
                exec(compile(block, "README.md", "exec"), {"__name__": "__readme__"})
            plt.close("all")
    finally:
        os.chdir(here)
    return printed.getvalue()


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as folder:
        sys.stdout.write(run_blocks(folder))
        for made, kept in PICTURES.items():
            shutil.copyfile(pathlib.Path(folder) / made, ROOT / kept)
            print("drew", kept)
