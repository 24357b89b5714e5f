"""The tables of `ecosim-run collect`, made by its own code and read back as DataFrames."""

import os
import shutil
import tempfile
import warnings

import pandas as pd

from . import _ecosim

_PREFIX = "ecosim-run collect: "


def _read_table(path):
    """A collected CSV table; its block of '# ' lines goes into the frame's attrs["header"]."""
    header = []
    with open(path, encoding="utf-8") as file:
        for line in file:
            if not line.startswith("#"):
                break
            header.append(line.rstrip("\n").removeprefix("#").strip())
    frame = pd.read_csv(path, skiprows=len(header))
    frame.attrs["header"] = header
    return frame


def collect(folder, into=None):
    """The finished runs in the folders of `folder` (a sweep's output folder) gathered as
    `ecosim-run collect` gathers them: a dict from table name ("episodes", "summary",
    "curves", ...) to DataFrame, every table that collect writes. The tables are made in
    a scratch folder, or kept in `into` when given. Runs left out (not finished) are
    warnings; nothing to collect is a ValueError with collect's own message."""
    with tempfile.TemporaryDirectory(prefix="ecosim-collect-") as scratch:
        status, _, errors = _ecosim.run_collect(["--into", scratch, "--", os.fspath(folder)])
        said = [line.removeprefix(_PREFIX) for line in errors.splitlines()
                if line.startswith(_PREFIX)]
        if status != 0:
            raise ValueError("\n".join(said) or errors.strip() or f"collect failed ({status})")
        for line in said:
            warnings.warn(line, RuntimeWarning, stacklevel=2)
        tables = {}
        for name in sorted(os.listdir(scratch)):
            if name.endswith(".csv"):
                tables[name.removesuffix(".csv")] = _read_table(os.path.join(scratch, name))
        if into is not None:
            os.makedirs(into, exist_ok=True)
            for name in os.listdir(scratch):
                shutil.copy2(os.path.join(scratch, name), os.path.join(into, name))
    return tables
