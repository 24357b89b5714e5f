"""What the module's tests share: ecosim-run to compare with, and the files of a folder."""

import os
import shutil
import subprocess

import pytest


@pytest.fixture
def runner():
    """Runs ecosim-run (ECOSIM_RUN, or the one on PATH) with arguments; its standard output."""
    program = os.environ.get("ECOSIM_RUN") or shutil.which("ecosim-run")
    if not program:
        pytest.skip("no ecosim-run: set ECOSIM_RUN")

    def run(*arguments, cwd=None):
        done = subprocess.run([program, *map(str, arguments)], cwd=cwd, capture_output=True,
                              text=True, check=False)
        assert done.returncode == 0, done.stderr
        return done.stdout

    return run


def folder_contents(path):
    """{path below the folder: bytes} of every file in a folder and its folders."""
    contents = {}
    for folder, _, names in os.walk(path):
        for name in names:
            file = os.path.join(folder, name)
            with open(file, "rb") as opened:
                contents[os.path.relpath(file, path)] = opened.read()
    return contents
