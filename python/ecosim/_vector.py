"""Many "external" worlds at once, stepped on threads of their own, one batch at a time."""

import inspect
import operator
import os
import secrets
import warnings

import numpy as np

from . import _ecosim
from ._environment import Environment
from ._world import World, _label, _records_folder

_BEHAVIOURS = len(_ecosim.BEHAVIOURS)
_SEEDS = 2**32
_WORLDS_PER_THREAD = 8


def _seed_sequence(seeds, worlds, records):
    """(first, list) for the C++ side: an int s is s, s + 1, ... (modulo 2^32), a sequence
    is itself."""
    if isinstance(seeds, (bool, np.bool_)):
        raise TypeError("seeds must be a whole number or a sequence of them, not a truth value")
    if hasattr(seeds, "__index__"):
        first = operator.index(seeds)
        if not 0 <= first < _SEEDS:
            raise ValueError(f"seeds: '{first}' is not a number in 0..{_SEEDS - 1}")
        return first, None
    try:
        listed = [operator.index(seed) for seed in seeds]
    except TypeError:
        raise TypeError(f"seeds must be a whole number or a sequence of them, not {seeds!r}") from None
    for seed in listed:
        if not 0 <= seed < _SEEDS:
            raise ValueError(f"seeds: '{seed}' is not a number in 0..{_SEEDS - 1}")
    if len(listed) < worlds:
        raise ValueError(f"seeds: {len(listed)} seeds for {worlds} worlds; give one at least "
                         "for every world")
    if records is not None and len(set(listed)) != len(listed):
        raise ValueError("seeds: a seed twice, whose runs would keep their records in one folder")
    return 0, listed


def _float_rows(name, given, rows, columns=None):
    """A report's numbers as a C-ordered float64 array of the batch's shape, or None."""
    if given is None:
        return None
    array = np.ascontiguousarray(given, dtype=np.float64)
    shape = (rows,) if columns is None else (rows, columns)
    if array.shape != shape:
        raise ValueError(f"{name}: an array of shape {shape}, not {array.shape}")
    return array


def _refuse_in_report(name, numbers, wrong, worlds):
    """Refuses, naming the first world, numbers of the rows' decisions that the records cannot
    show."""
    if wrong.any():
        row = np.flatnonzero(wrong.reshape(len(wrong), -1).any(axis=1))[0]
        shown = numbers[row] if numbers.ndim == 1 else numbers[row][wrong[row]][0]
        what = "a probability in 0..1" if name == "probabilities" else "a finite number"
        raise ValueError(f"{name}: world {worlds[row]}: {shown!r} is not {what}")


class VectorEnvironment:
    """num_worlds "external" worlds stepped together, one decision of each at a time.

    VectorEnvironment(num_worlds, ticks=N, seeds=None, records=None, label=None,
    threads=None, perception=False, mask_in_observation=False, **world) makes num_worlds
    worlds of
    ecosim.World's other arguments, each run lasting N main ticks. Each world goes through
    its agents exactly as ecosim.Environment does, one selection at a time: the leaders at
    their decisions, the agents that died, and at the budget every agent, truncated.
    reset() and step() run every waiting world to its next selection on C++ threads (threads
    of them; by default one for every 8 worlds, at most one per processor) with the
    interpreter lock let go, and give the
    batch, one row per waiting world in the order of the worlds, as Gymnasium's vector
    environments do:

        observations, infos = env.reset(seed=1)
        observations, rewards, terminations, truncations, infos = env.step(actions)

    - observations: the state codes (int64, one per row), or with perception a dict of
      "state" and "perception" (float64, rows x 18), inside a dict of "observation" and
      "action_mask" with mask_in_observation;
    - rewards: the world's reward at each decision (0 for a done agent's row): for a
      decision after the first of a run, the reward Environment.last() gives;
    - terminations: the row's agent died; truncations: its run's budget is spent;
    - infos: arrays of Environment's info keys, "reward" (as rewards, and for reset's rows
      too), "action_mask" (int8, rows x 13), "agent" (the object id: Environment's name is
      "agent_<id>"), "previous_state", "previous_behaviour", "previous_own",
      "episode_ended", "learning_state", "learning_from" (-1 for none), "decision",
      "swarm_size", "swarm_number" (-1 for none in a done agent's row), and "world" (the
      row's world), "seed" and "run" (the seed of the world's run and its number).

    step(actions) takes one behaviour code per row (an action the row's mask does not allow
    is a ValueError naming its world, and no world moves; a done agent's row's action is not
    used), and for the records optionally value (one per row) and probabilities and
    action_values (rows x 13, by behaviour code), as Environment.step's report.

    Seeds and the end of a run: world i's k-th run takes the seed seeds[i + k * num_worlds]:
    with seeds an int s, s + i + k * num_worlds; with a sequence, when it has no more seeds
    for a world, that world waits no more and leaves the batch (finished tells when none
    waits). seeds=None draws s from the operating system. A world whose run has ended starts
    its next run in the step that passes its last truncated agent: the action given for
    that row is not used, and the row holds the new run's first decision (Gymnasium's
    next-step autoreset). Each run is exactly the run an Environment with its seed makes,
    whatever the threads. With records=DIR each run keeps its records, tables and manifest
    in a folder of its own, DIR/LABEL_seedSEED (LABEL: label, or "external"), as an
    Environment's reset does, for collect to pool; a run whose folder holds a run already
    does not start (at reset a ValueError, before any world moves).
    """

    metadata = {"autoreset_mode": "NextStep"}

    def __init__(self, num_worlds, *, ticks, seeds=None, records=None, label=None,
                 threads=None, perception=False, mask_in_observation=False, **world):
        if isinstance(num_worlds, (bool, np.bool_)) or not hasattr(num_worlds, "__index__"):
            raise TypeError(f"num_worlds must be a whole number, not {num_worlds!r}")
        self.num_worlds = operator.index(num_worlds)
        if not 1 <= self.num_worlds <= 1_000_000:
            raise ValueError(f"num_worlds: '{self.num_worlds}' is not a number in 1..1000000")
        if isinstance(ticks, (bool, np.bool_)) or not hasattr(ticks, "__index__"):
            raise TypeError(f"ticks must be a whole number, not {ticks!r}")
        self._ticks = operator.index(ticks)
        if not 0 <= self._ticks < 2**63:
            raise ValueError(f"ticks: '{self._ticks}' is not a whole number of 0 or more")
        if threads is None:  # a thread has too little to do with fewer worlds
            threads = max(1, min(len(os.sched_getaffinity(0)), self.num_worlds // _WORLDS_PER_THREAD))
        if isinstance(threads, (bool, np.bool_)) or not hasattr(threads, "__index__"):
            raise TypeError(f"threads must be a whole number, not {threads!r}")
        threads = operator.index(threads)
        if not 1 <= threads <= 1024:
            raise ValueError(f"threads: '{threads}' is not a number in 1..1024")
        if "algorithm" in world or "seed" in world:
            raise TypeError("VectorEnvironment takes no algorithm (it is always external) and no "
                            "seed (seeds gives them)")
        records = _records_folder(records)
        label = _label(label)
        if records is not None:
            os.makedirs(records, exist_ok=True)
        self._records = records
        self._seeds = seeds
        if seeds is not None:
            _seed_sequence(seeds, self.num_worlds, records)  # refused now, not at reset
        inspect.signature(World).bind(_ecosim.EXTERNAL, **world)  # World's keywords only
        settings = _ecosim.RunSettings(algorithm=_ecosim.EXTERNAL, records=None, **world)
        self._perception = bool(perception)
        self._mask_in_observation = bool(mask_in_observation)
        self._worlds = _ecosim.VectorWorlds(self.num_worlds, self._ticks, 0, None, settings,
                                            records, label or "", threads, self._perception)
        for warning in self._worlds.warnings:
            warnings.warn(warning, RuntimeWarning, stacklevel=2)
        shapes = Environment(ticks=0, perception=perception,
                             mask_in_observation=mask_in_observation, records=None)
        self.single_observation_space = shapes.observation_space(None)
        self.single_action_space = shapes.action_space(None)
        self._rows = 0
        self.seeds = None

    @property
    def num_envs(self):
        """num_worlds, by Gymnasium's name."""
        return self.num_worlds

    @property
    def threads(self):
        """The threads that run the worlds, the caller's among them."""
        return self._worlds.threads

    @property
    def finished(self):
        """No world waits for a decision: every world has run all its seeds."""
        return self._rows == 0 and self.seeds is not None

    @property
    def closed(self):
        """Whether its runs have ended (close())."""
        return self._worlds.closed

    def reset(self, seed=None, options=None):
        """Starts every world anew, world i from the seed seeds[i] (seed, when given, takes
        the place of the seeds given at the start; None there draws them), and runs it to
        its first selection. Returns (observations, infos)."""
        seeds = seed if seed is not None else self._seeds
        if seeds is None:
            seeds = secrets.randbelow(_SEEDS)
        first, listed = _seed_sequence(seeds, self.num_worlds, self._records)
        self.seeds = None  # until every world has started
        batch = self._worlds.reset(first, listed)
        self.seeds = seeds
        observations, _, _, _, infos = self._unpack(batch)
        return observations, infos

    def step(self, actions, value=None, probabilities=None, action_values=None):
        """One behaviour code per row of the last batch; returns the next batch:
        (observations, rewards, terminations, truncations, infos)."""
        if self.seeds is None:
            raise RuntimeError("no batch yet: reset() first")
        if self.finished:
            raise RuntimeError("no world waits for a decision: every world has run all its "
                               "seeds (reset() starts them again)")
        actions = np.asarray(actions)
        if actions.dtype.kind not in "iu":
            raise TypeError(f"actions must be whole numbers (behaviour codes), not {actions.dtype}")
        actions = np.ascontiguousarray(actions, dtype=np.int64)
        rows = self._rows
        value = _float_rows("value", value, rows)
        probabilities = _float_rows("probabilities", probabilities, rows, _BEHAVIOURS)
        action_values = _float_rows("action_values", action_values, rows, _BEHAVIOURS)
        # Only the numbers of the behaviours a decision's state offers go into the records.
        offered = self._mask == 1
        if value is not None:
            _refuse_in_report("value", value, ~np.isfinite(value) & offered.any(axis=1),
                              self._worlds_of_rows)
        if probabilities is not None:
            _refuse_in_report("probabilities", probabilities,
                              ~((probabilities >= 0) & (probabilities <= 1)) & offered,
                              self._worlds_of_rows)
        if action_values is not None:
            _refuse_in_report("action_values", action_values, ~np.isfinite(action_values) & offered,
                              self._worlds_of_rows)
        batch = self._worlds.step(actions, value, probabilities, action_values)
        return self._unpack(batch)

    def records(self, world):
        """The Program_Data folder of the world's run now, or None without records."""
        return self._worlds.records(operator.index(world))

    def close(self):
        """Ends every world's run as World.close() does; no step after it."""
        self._worlds.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def _unpack(self, batch):
        state = batch.pop("state")
        terminations = batch.pop("terminated")
        truncations = batch.pop("truncated")
        self._rows = len(state)
        self._mask, self._worlds_of_rows = batch["action_mask"], batch["world"]
        if self._perception:
            observations = {"state": state, "perception": batch.pop("perception")}
        else:
            observations = state
        if self._mask_in_observation:
            observations = {"observation": observations, "action_mask": batch["action_mask"]}
        return observations, batch["reward"], terminations, truncations, batch

    def __repr__(self):
        return (f"<ecosim.VectorEnvironment {self.num_worlds} worlds ticks={self._ticks} "
                f"threads={self.threads}>")
