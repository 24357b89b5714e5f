"""The tables of `ecosim-run collect`, made by its own code and read back as DataFrames."""

import os
import re
import shutil
import tempfile
import warnings

import pandas as pd

from . import _ecosim

_SAID = re.compile(r"(?:ecosim-run )?collect: (.*?)(?: \(see 'ecosim-run collect --help'\))?")
# An argument named as collect() names it: DIR is folder, --bin is bin.
_ARGUMENT = re.compile(r"^(?:DIR|--(against|measure|bin|late))(?=: )")
# collect's count of what it wrote: said by the returned tables themselves.
_COUNT = re.compile(r"\d+ runs, \d+ points into ")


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


def collect(folder, into=None, *, against=None, measure=None, bin=None, late=None,
            partial=False):
    """The finished runs in the folders of `folder` (a sweep's output folder, or any folder
    of runs, a World's or an Environment's included) gathered as
    `ecosim-run collect` gathers them: a dict from table name ("episodes", "summary",
    "curves", "per_seed") to DataFrame, every table that collect writes. `against`,
    `measure`, `bin` and `late` are collect's options of the same names (None: its
    defaults); a parameter an algorithm does not read is NaN, which groupby keeps only with
    dropna=False. The tables are made
    in a scratch folder, or kept in `into` when given. What collect says of runs it left
    out, or of values it could not use, are RuntimeWarnings; nothing to collect, an option
    it refuses, a run whose run.json its own tables belie, or a sweep whose planned runs are
    not all finished (unless `partial` is True), is a ValueError with collect's own
    sentence."""
    options = []
    for name, value in (("--against", against), ("--measure", measure), ("--bin", bin),
                        ("--late", late)):
        if value is not None:
            options.append(f"{name}={value}")
    if partial:
        options.append("--partial")
    with tempfile.TemporaryDirectory(prefix="ecosim-collect-") as scratch:
        status, _, errors = _ecosim.run_collect(
            [*options, "--into", scratch, "--", os.fspath(folder)])
        said = [_ARGUMENT.sub(lambda m: m[1] or "folder", match[1])
                for match in map(_SAID.fullmatch, errors.splitlines()) if match]
        if status == 2 or not any(name.endswith(".csv") for name in os.listdir(scratch)):
            raise ValueError("\n".join(said) or errors.strip() or f"collect failed ({status})")
        for line in said:
            if not _COUNT.match(line):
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
