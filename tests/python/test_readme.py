"""The README's Python examples run as written, draw the pictures it shows, and write the
program's bytes."""

import pytest

from conftest import EXAMPLES, ROOT
from readme_examples import PICTURES, readme_blocks, run_blocks


def test_the_readme_examples_run_and_draw_the_pictures_it_shows(tmp_path):
    pytest.importorskip("matplotlib")
    blocks = readme_blocks()
    assert len(blocks) >= 2
    assert len(blocks[0].strip().splitlines()) <= 15
    printed = run_blocks(tmp_path)
    assert "row 1 (bottom): 1473 mm² at 650 mm" in printed
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    for made, kept in PICTURES.items():
        assert (tmp_path / made).read_bytes().startswith(b"\x89PNG")
        assert f"({kept})" in readme and (ROOT / kept).exists()
    for name in ("output.txt", "mom_curv.txt"):
        assert (tmp_path / "run" / name).read_bytes() == (EXAMPLES / "beam-350x700" / name).read_bytes()
