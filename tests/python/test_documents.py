"""The examples that docs/python.md shows are the files its commands run."""

import pathlib
import re

SOURCES = pathlib.Path(__file__).resolve().parents[2]


def test_every_example_shown_is_its_file():
    guide = (SOURCES / "docs" / "python.md").read_text()
    shown = re.findall(r"```python\n(# (python/examples/\S+?):.*?)```", guide, re.DOTALL)
    assert len(shown) >= 2
    for text, path in shown:
        assert (SOURCES / path).read_text() == text, path
