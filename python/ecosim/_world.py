"""The world as a Python object: started as ecosim-run starts it, stepped on demand."""

import dataclasses
import operator
import os
import re
import shutil
import tempfile
import warnings
import weakref

import numpy as np
import pandas as pd

from . import _ecosim

KINDS = ("agent", "tower", "adversary")
ROLES = ("lone", "follower", "leader")


def _records_folder(value):
    """records as a folder, or None when no records are kept (None or False)."""
    if value is None or (isinstance(value, (bool, np.bool_)) and not value):
        return None
    if isinstance(value, (bool, np.bool_)):
        raise TypeError("records must be a folder, or None (or False) to keep no records, "
                        "not True")
    return os.fspath(value)


def _private_folder():
    """A temporary folder of the world's own, for records that no one keeps."""
    return tempfile.mkdtemp(prefix="ecosim-world-")


def _end_private(simulation, folder):
    """The run ended, its private folder removed: at close(), or when the world goes."""
    try:
        simulation.close()
    except (OSError, RuntimeError):
        pass  # records that no one keeps
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def _label(label):
    """A name for the runs of a learner: a folder name's part, and collect's algorithm."""
    if label is None:
        return None
    if not isinstance(label, str):
        raise TypeError(f"label must be a text, not {label!r}")
    if not re.fullmatch(r"[A-Za-z0-9][A-Za-z0-9._+-]{0,63}", label):
        raise ValueError(f"label: {label!r} is not a name of 1 to 64 letters, digits and "
                         "'.', '_', '+', '-', starting with a letter or digit")
    if label in _ecosim.ALGORITHMS or label == _ecosim.EXTERNAL:
        raise ValueError(f"label: {label!r} is the name of an algorithm of ecosim's own; "
                         "give your runs a name of their own")
    return label


def _truth(name, value):
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, not {value!r}")
    return bool(value)


@dataclasses.dataclass(frozen=True)
class AgentReport:
    """One agent as the window's inspector shows it."""

    id: int
    role: str  # "leader", "follower" or "lone"
    leader_id: int
    swarm_number: int  # the number in the names of its swarm's record files
    state: int
    behaviour: int
    energy: float
    algorithm: str
    preferences: bool  # the values are softmax preferences, not action values
    # The actions of its state in the controller's order: behaviour (code), name, value,
    # probability.
    actions: pd.DataFrame = dataclasses.field(repr=False)


class World:
    """One world, started as `ecosim-run` starts it and run tick by tick from Python.

    The arguments are ecosim-run's options; those left out (None) take the runner's
    defaults. `algorithm` is an index 0..11 or a name of ecosim.ALGORITHMS, or "external"
    (12): then every swarm leader's decision comes from Python (step with a policy,
    ecosim.Environment); `seed` a
    whole number in 0..4294967295 (None: one drawn from the operating system's entropy,
    kept in World.seed and in the run's tables); `lambda_` is --lambda (lambda is Python's
    keyword) and `discount` --discount-rate. `records` is the existing folder in which
    Program_Data is prepared (its earlier records deleted, as at every start), with the
    run's tables and its manifest run.json beside it (its "label" is `label`, a name for
    your runs that collect's tables show in place of the algorithm's); None (the default)
    or False keeps no
    records: none are written, except that the three table-steered algorithms, which learn
    from their own records, write theirs into a private temporary folder removed when the
    world is closed, so that they learn as in ecosim-run. `record_kinds` is --records: the
    kinds of record file kept, of "swarm", "rms" and "ethogram". `threads` is --threads (see
    World.threads). Numbers may also be given as the texts the runner reads ("0.1").

    Bad arguments raise ValueError with the runner's own sentences; what the runner would
    warn of is a RuntimeWarning. The run ends, as ecosim-run's does at its end, with close()
    (or the end of a `with` block, or when the world is deleted): the ethogram files that
    were written only to be read back are then removed.
    """

    def __init__(self, algorithm, *, seed=None, width=None, height=None, epsilon=None,
                 alpha=None, discount=None, lambda_=None, beta=None, records=None,
                 record_kinds=None, generate_agents=True, kill_agents=True,
                 generate_adversaries=True, scale=None, threads=None, label=None):
        arguments = dict(locals())
        del arguments["self"]
        self._begin("ecosim.World", 0, **arguments)

    def _begin(self, shell, ticks, algorithm, *, records=None, threads=None, label=None,
               **settings):
        """The world's start; its manifest names the shell and the ticks it is to run."""
        label = _label(label)
        run = _ecosim.RunSettings(algorithm=algorithm, records=_records_folder(records),
                                  **settings)
        private = None
        if run.records is None and run.reads_own_records:
            run.records = private = _private_folder()
        self._driven = False  # by an ecosim.Environment, which gives its decisions
        try:
            self._simulation = _ecosim.Simulation(run, label or "", shell, ticks)
        except BaseException:
            if private is not None:
                shutil.rmtree(private, ignore_errors=True)
            raise
        self._keep_private(private)
        if threads is not None:
            self.threads = threads
        for warning in self._simulation.warnings:
            warnings.warn(warning, RuntimeWarning, stacklevel=2)

    @property
    def threads(self):
        """The threads of the passes of a tick that split without changing the world
        (ecosim-run --threads): the world and its records are the same with any number,
        and as measured a little faster, in large worlds only. 1 unless given; may be changed
        between steps."""
        return self._simulation.threads

    @threads.setter
    def threads(self, n):
        if isinstance(n, (bool, np.bool_)) or not hasattr(n, "__index__"):
            raise TypeError(f"threads must be a whole number, not {n!r}")
        n = operator.index(n)
        if not 1 <= n <= 256:
            raise ValueError(f"threads: '{n}' is not a whole number in 1..256")
        self._simulation.threads = n

    def _keep_private(self, folder):
        """The world's records are in a private folder, removed when it is closed or goes."""
        self._private = (None if folder is None
                         else weakref.finalize(self, _end_private, self._simulation, folder))

    def step(self, n=1, policy=None, perception=False):
        """Runs n main ticks, each 25th since the start followed by the environment tick, as
        ecosim-run does, then writes the waiting records out; returns the world.

        The interpreter lock is released meanwhile. Ctrl-C stops at the end of a tick
        (KeyboardInterrupt); records that could not be written raise OSError after the
        ticks.

        An "external" world needs a policy: policy(agent, observation, reward, info) is
        called for every decision, in the order of the steps, and returns a behaviour code
        or (code, report) (see ecosim.Environment for what each holds). What it raises
        leaves that decision pending, to be given with decide() or by the next step with a
        policy, which goes on with that tick first.
        """
        if isinstance(n, (bool, np.bool_)) or not hasattr(n, "__index__"):
            raise TypeError(f"n must be a whole number, not {n!r}")
        n = operator.index(n)
        if not 0 <= n < 2**63:
            raise ValueError(f"n: '{n}' is not a whole number in 0..{2**63 - 1}")
        if self._driven:
            raise RuntimeError("this world is driven by its ecosim.Environment: step that")
        if policy is not None and not callable(policy):
            raise TypeError(f"policy must be callable, not {policy!r}")
        if policy is None and self.pending is not None:
            raise RuntimeError(f"agent {self.pending}'s decision is pending: give it with "
                               "decide(), or go on with step(n, policy=...)")
        self._simulation.step(n, policy, bool(perception))
        return self

    def save(self, path):
        """Saves the world between two ticks into the checkpoint file `path`, as
        `ecosim-run --checkpoint` does: its records written out first, the file written
        beside `path`, flushed to disk and renamed over it. Refused (RuntimeError) while a
        decision is pending; a file that cannot be written is an OSError, and `path` is left
        as it was. A policy of your own keeps its own state: save that beside it."""
        self._simulation.save(os.fspath(path))
        return self

    @classmethod
    def load(cls, path, *, records=None, generate_agents=None, kill_agents=None,
             generate_adversaries=None, discard_later_records=False, label=None, threads=None):
        """The world saved in the checkpoint `path`, going on exactly as it would have.

        With `records` None (the default) or False, as in World(), no records are kept and
        no folder is changed: the checkpoint's records are copied into a private temporary
        folder (World.records names it), where the world goes on, exactly as it would have,
        and which is removed when the world is closed. With `records` a folder that holds
        no records yet, they are copied there and the world goes on in it (a branch, as
        `ecosim-run --resume FILE --data-dir FOLDER` does); with the checkpoint's own
        folder, the world goes on in place, its records cut back to the checkpoint, as
        `ecosim-run --resume` does. That is refused (ValueError) when the run in the folder
        went on past the checkpoint and ended, since it would discard what it wrote after
        the checkpoint, unless `discard_later_records` is True (a RuntimeWarning then says
        how many bytes went); a run that was stopped or killed after the checkpoint goes on
        in place as it is. The population switches stay as saved unless given; `label`
        names a branch's runs as in World(); `threads` is 1 unless given (a checkpoint does
        not keep it). A checkpoint that is not whole, not of this build, or whose folder no
        longer holds its records is a ValueError that says why, and nothing is changed."""
        population = _ecosim.PopulationChange(
            generate_agents=None if generate_agents is None else _truth("generate_agents", generate_agents),
            kill_agents=None if kill_agents is None else _truth("kill_agents", kill_agents),
            generate_adversaries=(None if generate_adversaries is None
                                  else _truth("generate_adversaries", generate_adversaries)))
        world = cls.__new__(cls)
        world._driven = False
        folder = _records_folder(records)
        private = None
        if folder is None:
            folder = private = _private_folder()
        try:
            world._simulation = _ecosim.Simulation.load(
                os.fspath(path), folder, population, _label(label) or "",
                _truth("discard_later_records", discard_later_records))
        except BaseException:
            if private is not None:
                shutil.rmtree(private, ignore_errors=True)
            raise
        world._keep_private(private)
        if threads is not None:
            world.threads = threads
        for warning in world._simulation.warnings:
            warnings.warn(warning, RuntimeWarning, stacklevel=2)
        if world._simulation.discarded_bytes:
            warnings.warn(f"discarded {world._simulation.discarded_bytes} bytes of records and "
                          f"tables written after main tick {world.tick}", RuntimeWarning,
                          stacklevel=2)
        return world

    # The decisions of an "external" world one by one.
    @property
    def pending(self):
        """The id of the agent whose decision the world waits for, or None (between ticks,
        and always for the built-in algorithms)."""
        return self._simulation.pending

    def pending_decision(self, perception=False):
        """The pending decision as a policy is given it: (agent, observation, reward, info)."""
        return self._simulation.pending_decision(bool(perception))

    def decide(self, action, report=None):
        """Gives the pending decision (a behaviour code and optionally a report) and runs on
        to the next decision of the same tick; returns that agent's id, or None once the
        tick has ended (its environment tick too, when one was due)."""
        if self._driven:
            raise RuntimeError("this world is driven by its ecosim.Environment: step that")
        return self._simulation.decide(action, report)

    @property
    def decisions(self):
        """Decisions given since the start: the number of the latest (an "external" world)."""
        return self._simulation.decisions

    def learning_states(self):
        """The learning states that live agents hold, each by the number of the decision that
        made it (0: a new agent's): what a policy keeping a learning state per decision still
        needs."""
        return self._simulation.learning_states()

    def flush(self):
        """Writes the waiting records out now (a step does so at its end)."""
        self._simulation.flush()

    def close(self):
        """Ends the run as ecosim-run's ends: the waiting records written out, the ethogram
        files written only to be read back removed (see record_kinds); a private folder of
        records (records=None) is removed. No step after it."""
        try:
            self._simulation.close()
        finally:
            if self._private is not None:
                self._private()

    @property
    def closed(self):
        """Whether its run has ended (close())."""
        return self._simulation.closed

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    @property
    def tick(self):
        """Main ticks run since the start."""
        return self._simulation.tick

    @property
    def episode(self):
        """Episodes ended since the start: the index, from 0, of the one running."""
        return self._simulation.episode

    @property
    def environment(self):
        """The four flags now: {"emf": ..., "lightning": ..., "sunny": ..., "windy": ...}."""
        return self._simulation.environment

    @property
    def seed(self):
        """The seed the world started from (drawn from the operating system's entropy when
        none was given)."""
        return self._simulation.seed

    @property
    def width(self):
        """The whole world's width in pixels (the tile's times the scale)."""
        return self._simulation.width

    @property
    def height(self):
        """The whole world's height in pixels."""
        return self._simulation.height

    @property
    def algorithm(self):
        """The algorithm's name, one of ecosim.ALGORITHMS."""
        return self._simulation.algorithm

    @property
    def parameters(self):
        """The five parameters agents are made with, by World's keywords."""
        return self._simulation.parameters

    @property
    def records(self):
        """The folder of the record files (DATA_DIR/Program_Data), a private temporary one
        removed at close() (see records=None), or None when no records are written."""
        return self._simulation.records

    @property
    def tables(self):
        """The folder of the run's own tables (DATA_DIR/Run_Tables), or None without records."""
        return self._simulation.tables

    def objects(self, as_array=False):
        """Every object in list order (the order of stepping), one row each.

        Columns: id, kind ("agent", "tower", "adversary"), x, y, heading (0..7, -1 for
        towers), energy, state (0..16, -1 for others than agents), behaviour (the code;
        ecosim.BEHAVIOURS names it), leader_id, swarm_size (of the swarm as the agent last
        formed it), swarm_number, role ("lone", "follower", "leader"; missing for others
        than agents). A pandas DataFrame; with as_array, a NumPy structured array with
        kind and role as codes (indexes into ecosim.KINDS and ecosim.ROLES, -1 for none).
        """
        rows = self._simulation.objects()
        if as_array:
            return rows
        frame = pd.DataFrame(rows)
        frame["kind"] = pd.Categorical.from_codes(rows["kind"], KINDS)
        frame["role"] = pd.Categorical.from_codes(rows["role"], ROLES)
        return frame

    def agent(self, object_id):
        """The agent with this id as the window's inspector shows it (AgentReport); KeyError
        when no agent has it."""
        report = self._simulation.agent(operator.index(object_id))
        if report is None:
            raise KeyError(f"no agent with id {object_id}")
        actions = pd.DataFrame(report.pop("actions"),
                               columns=["behaviour", "value", "probability"])
        actions.insert(1, "name", [_ecosim.BEHAVIOURS[code] for code in actions["behaviour"]])
        report["role"] = ROLES[report["role"]]
        return AgentReport(actions=actions, **report)

    def __repr__(self):
        return (f"<ecosim.World {self.algorithm} seed={self.seed} tick={self.tick} "
                f"{self.width}x{self.height}>")
