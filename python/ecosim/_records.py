"""The three record files as pandas DataFrames, with clear errors for damaged ones."""

import io
import os
import re
import warnings

import numpy as np
import pandas as pd

_DTYPES = {int: "int64", float: "float64"}
_INTEGER = re.compile(rb"-?[0-9]+")
# What the writers print: plain, fixed and exponent forms, and the texts of NaN and infinity.
_REAL = re.compile(rb"[-+]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][-+]?[0-9]+)?|-?(?:nan|inf)")


class RecordFileError(ValueError):
    """A record file that is not as the writers write it; names the file and the line."""

    def __init__(self, path, line, problem):
        super().__init__(f"{path}, line {line}: {problem}")
        self.path = path
        self.line = line


class _Layout:
    """The fields of one kind of record file and the values they may hold."""

    def __init__(self, prefix, fields, allowed=None):
        self.prefix = prefix
        self.fields = fields  # (name, int or float)
        self.allowed = allowed or {}  # name -> the values it may take

    @property
    def names(self):
        return [name for name, _ in self.fields]


_SWARM_DATA = _Layout("SwarmData", [("summary", float), ("mean_reward", float)])
_RMS = _Layout("RMS", [("rms", float)])
_ETHOGRAM = _Layout(
    "Ethogram",
    [("state", int), ("condition", int), ("behaviour", int), ("probability", float),
     ("value", float), ("reward", float), ("taken", int)],
    {"state": range(17), "condition": (0, 1, 2, 3, 5), "behaviour": range(1, 13),
     "taken": (0, 1)})


def _parse_fast(data, layout):
    """pandas' own reader, strict enough that what it accepts is well formed; None when
    it refuses the file, which is then read line by line to say where. A NUL byte would
    end a field in its reader without a word, so a file with one is read line by line."""
    if b"\0" in data:
        return None
    dtypes = {name: _DTYPES[kind] for name, kind in layout.fields}
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("error", pd.errors.ParserWarning)
            frame = pd.read_csv(io.BytesIO(data), sep=" ", header=None, names=layout.names,
                                dtype=dtypes,
                                index_col=False, skip_blank_lines=False, keep_default_na=False,
                                na_values=["nan", "-nan"], engine="c")
    except (ValueError, pd.errors.ParserError, pd.errors.ParserWarning, OverflowError):
        return None
    return frame


def _fields(count):
    return f"{count} field" if count == 1 else f"{count} fields"


def _shown(text):
    """Bytes of a record as a message shows them, a NUL byte as \\0."""
    return text.decode("utf-8", "replace").replace("\0", "\\0")


def _parse_lines(path, data, layout):
    """Every line read on its own: the frame, or the first damaged line's error."""
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()  # the end of the last line
    columns = {name: [] for name in layout.names}
    for number, line in enumerate(lines, start=1):
        line = line.removesuffix(b"\r")
        shown = _shown(line)
        fields = line.split(b" ")
        if len(fields) != len(layout.fields):
            found = "an empty line" if not line else _fields(len(fields))
            raise RecordFileError(path, number, f"expected {_fields(len(layout.fields))} "
                                  f"separated by single spaces, found {found}: '{shown}'")
        for field, (name, kind) in zip(fields, layout.fields):
            pattern = _INTEGER if kind is int else _REAL
            if not pattern.fullmatch(field):
                what = "a whole number" if kind is int else "a number"
                raise RecordFileError(path, number, f"{name} is not {what}: "
                                      f"'{_shown(field)}' in '{shown}'")
            columns[name].append(kind(field.decode()))
    return pd.DataFrame({name: pd.Series(columns[name], dtype=_DTYPES[kind])
                         for name, kind in layout.fields})


def _check_values(path, layout, frame):
    for name, allowed in layout.allowed.items():
        bad = np.flatnonzero(~frame[name].isin(list(allowed)).to_numpy())
        if bad.size:
            row = int(bad[0])
            raise RecordFileError(path, row + 1, f"{name} {frame[name].iat[row]} is not one "
                                  f"of {', '.join(map(str, allowed))}")


def _swarm_number(path, layout):
    match = re.fullmatch(re.escape(layout.prefix) + r"_([0-9]+)\.txt", os.path.basename(path))
    return int(match.group(1)) if match else pd.NA


def _empty(layout):
    return pd.DataFrame({name: pd.Series(dtype=_DTYPES[kind]) for name, kind in layout.fields})


def _read_file(path, layout):
    if not os.path.isfile(path):  # a FIFO would never end, a device may not either
        raise RecordFileError(path, 0, "is not a regular file")
    with open(path, "rb") as file:
        data = file.read()
    if not data:
        return _empty(layout)
    frame = _parse_fast(data, layout)
    if frame is None:
        frame = _parse_lines(path, data, layout)
    _check_values(path, layout, frame)
    return frame


def _numbered(frame, swarm, counter):
    """With the swarm's number first, then the count of records or blocks in the file."""
    frame.insert(0, "swarm", pd.array([swarm] * len(frame), dtype="Int64"))
    name, count = counter
    frame.insert(1, name, count(frame))
    return frame


def _files_of(path, layout):
    """The file itself, or the swarms' files of a folder (of DATA_DIR/Program_Data when
    given DATA_DIR), in the order of their swarm numbers."""
    path = os.fspath(path)
    if not os.path.isdir(path):
        if not os.path.exists(path):
            raise FileNotFoundError(f"no record file or folder '{path}'")
        return [path]
    inner = os.path.join(path, "Program_Data")
    folder = inner if os.path.isdir(inner) else path
    found = []
    for name in os.listdir(folder):
        file = os.path.join(folder, name)
        number = _swarm_number(file, layout)
        if number is not pd.NA and os.path.isfile(file):
            found.append((number, file))
    return [file for _, file in sorted(found)]


def _read(path, layout, counter):
    frames = [_numbered(_read_file(file, layout), _swarm_number(file, layout), counter)
              for file in _files_of(path, layout)]
    if not frames:
        frames = [_numbered(_empty(layout), pd.NA, counter)]
    return pd.concat(frames, ignore_index=True)


def _episodes(frame):
    return np.arange(1, len(frame) + 1, dtype="int64")


def _blocks(frame):
    # Every state's list of actions starts with Recharge (1) and holds it once, so each
    # row of behaviour 1 opens the block of a new learning tick.
    return np.cumsum(frame["behaviour"].to_numpy() == 1).astype("int64")


def read_swarm_data(path):
    """SwarmData_<n>.txt as a DataFrame: swarm, episode (1 = the file's first record),
    summary, mean_reward. path is a file, a Program_Data folder or the folder holding one
    (then every swarm's file, in swarm order)."""
    return _read(path, _SWARM_DATA, ("episode", _episodes))


def read_rms(path):
    """RMS_<n>.txt as a DataFrame: swarm, episode, rms. path as for read_swarm_data."""
    return _read(path, _RMS, ("episode", _episodes))


def read_ethogram(path):
    """Ethogram_<n>.txt as a DataFrame: swarm, block (1 = the file's first learning tick),
    state, condition, behaviour, probability, value, reward, taken. path as for
    read_swarm_data. An emptied file (the RS algorithms empty theirs at every episode end)
    gives no rows."""
    return _read(path, _ETHOGRAM, ("block", _blocks))
