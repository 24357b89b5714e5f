"""An "external" world as an agent-by-agent (AEC) environment, with PettingZoo's semantics.

Only an agent that, at its own step, leads a swarm of two or more decides; the environment
selects those agents one at a time, in the order of the world's list, and the world waits
for each decision before it goes on. Followers do what their leader does and lone agents
follow their fixed rule: they are never selected, though they are among `agents`.
"""

import inspect
import operator
import os
import re
import secrets

import numpy as np

from . import _ecosim
from ._spaces import Box, Dict, Discrete, Space
from ._world import World, _label, _records_folder

try:  # PettingZoo's base class where it is installed; the interface is the same without it
    from pettingzoo import AECEnv as _Base

    PETTINGZOO = True
except ImportError:
    _Base = object
    PETTINGZOO = False

_BEHAVIOURS = len(_ecosim.BEHAVIOURS)  # the codes 0..12; the mask allows a state's own
_PREFIX = "agent_"  # an agent's name is its object id after it
_NO_ACTION = np.zeros(_BEHAVIOURS, np.int8)  # the mask of an agent that is done
_NO_ACTION.flags.writeable = False


def _seed_text(seed):
    """The seed as the folder's name tells it; the world refuses one out of range."""
    if isinstance(seed, (bool, np.bool_)) or not hasattr(seed, "__index__"):
        return str(seed)
    return str(operator.index(seed))


def _make_run_folder(folder):
    """The folder of one reset's run: made, or taken when it is empty; never another's."""
    try:
        os.makedirs(folder)
    except FileExistsError:
        if not os.path.isdir(folder) or os.listdir(folder):
            raise ValueError(f"records: '{folder}' holds a run already; remove it, or give "
                             "the Environment another records folder or label") from None


class _AgentIterator:
    """agent_iter(): the selected agent, for as long as there are agents (at most max_iter)."""

    def __init__(self, environment, max_iter):
        self._environment = environment
        self._left = max_iter

    def __iter__(self):
        return self

    def __next__(self):
        if not self._environment.agents or self._left <= 0:
            raise StopIteration
        self._left -= 1
        return self._environment.agent_selection


class Environment(_Base):
    """The agents of an "external" world, deciding one at a time (PettingZoo's AEC API).

    Environment(ticks=N, perception=False, mask_in_observation=False, records=None,
    label=None, **world) takes the run's tick budget (its truncation), whether observations
    carry the perception vector, whether they carry the action mask too, where records go, a
    name for your learner, and ecosim.World's other arguments but algorithm and seed;
    reset(seed) starts a world. With `records` None (the default) or False no records are
    kept. With `records` a folder, each reset's run is kept in a folder of its own in it,
    named by the label ("external" when none is given) and the seed, "LABEL_seedSEED", with
    its records, its tables and its manifest run.json (whose "label" is the label), so that
    `ecosim-run collect` pools it with other runs there, a built-in sweep's included; a
    reset whose folder holds a run already is refused (ValueError). Agents are named
    "agent_<id>", by their object ids (World.objects().id): info["id"] holds it,
    Environment.object_id(name) gives it back and Environment.agent_name(id) the name. Then:

    - agent_iter() yields, in the world's list order, the agents that decide now: each swarm
      leader at its own step, after its situation is sensed and its reward computed, before
      its behaviour is chosen;
    - last() gives the selected agent's observation (its state code 0..16 as np.int64, or
      with perception a dict of "state" and "perception", a float64 vector named by
      ecosim.PERCEPTION; with mask_in_observation, {"observation": that, "action_mask":
      info["action_mask"]}), its reward (the sum of the `rewards` entries since it last
      acted: the reward the world computes at its decision for the behaviour it performed
      in the previous main tick, whatever its role then; 0 at the first decision after
      reset, which no step gave), termination (it died), truncation (the tick budget is
      spent) and info: "id" (its object id), "reward" (the world's reward at this decision,
      the first after reset's too), "action_mask" (int8 per behaviour code 0..12, 1 for the
      state's own behaviours), "actions" (those codes, in the controllers' order),
      "episode_ended" (an episode ended for the learning state it holds since that state was
      made), "previous_behaviour", "previous_own" (that behaviour was this agent's own
      decision), "previous_state", "learning_from" (the leader whose learning state it last
      took as a follower, or None), "learning_state" (the number of the decision that made
      the learning state it holds, 0 for a new agent's), "decision" (this decision's
      number), "swarm_number", "swarm_size";
    - step(action, report=None) gives the decision: a behaviour code the mask allows, and
      for the records a dict of "value" (the swarm data file's summary at the next episode
      end), "probabilities" and "action_values" (the ethogram rows' columns), each per
      action of info["actions"] or per behaviour code; a dead or truncated agent is stepped
      with None and leaves `agents`. Agents born during the run join `agents` (and
      possible_agents, which grows with them).
    """

    metadata = {"name": "ecosim_v0", "render_modes": [], "is_parallelizable": False}

    def __init__(self, *, ticks, perception=False, mask_in_observation=False, records=None,
                 label=None, **world):
        if "algorithm" in world or "seed" in world:
            raise TypeError("Environment takes no algorithm (it is always external) and no "
                            "seed (reset(seed) gives it)")
        if isinstance(ticks, (bool, np.bool_)) or not hasattr(ticks, "__index__"):
            raise TypeError(f"ticks must be a whole number, not {ticks!r}")
        self._ticks = operator.index(ticks)
        if self._ticks < 0:
            raise ValueError(f"ticks: '{self._ticks}' is not a whole number of 0 or more")
        self._perception = bool(perception)
        self._mask_in_observation = bool(mask_in_observation)
        self._records = _records_folder(records)
        self._label = _label(label)
        # Their names now; their values when reset() makes the world, in World's words.
        inspect.signature(World).bind(_ecosim.EXTERNAL, **world)
        self._world_arguments = world
        self._action_space = Discrete(_BEHAVIOURS)
        if self._perception:
            low, high = _ecosim.perception_bounds()
            self._observation_space = Dict({
                "state": Discrete(_ecosim.STATES),
                "perception": Box(low, high, shape=low.shape, dtype=np.float64)})
        else:
            self._observation_space = Discrete(_ecosim.STATES)
        if self._mask_in_observation:
            self._observation_space = Dict({
                "observation": self._observation_space,
                "action_mask": Box(0, 1, shape=(_BEHAVIOURS,), dtype=np.int8)})
        self.world = None
        self.render_mode = None
        self.agents = []
        self.possible_agents = []
        self.rewards, self._cumulative_rewards = {}, {}
        self.terminations, self.truncations, self.infos = {}, {}, {}
        self.agent_selection = None
        self._departed = {}  # the last observations of agents that left the world
        self._decision = None  # (agent, observation) of the pending decision
        self._rewarded = None  # the agent whose reward stands in `rewards`

    def observation_space(self, agent: str) -> Space:
        """The space of the agent's observations: the same object for every agent and call,
        Discrete(17), or a Dict of "state" and "perception" (a Box of the perception's
        bounds), inside a Dict of "observation" and "action_mask" with mask_in_observation."""
        return self._observation_space

    def action_space(self, agent: str) -> Space:
        """Discrete(13), the behaviour codes: the same object for every agent and call.
        sample(info["action_mask"]) draws one that the agent's state allows."""
        return self._action_space

    @property
    def num_agents(self) -> int:
        """len(agents)."""
        return len(self.agents)

    @property
    def max_num_agents(self) -> int:
        """len(possible_agents): every agent the run has had so far."""
        return len(self.possible_agents)

    @staticmethod
    def agent_name(object_id: int) -> str:
        """The name of the agent with this object id: "agent_<id>"."""
        return f"{_PREFIX}{operator.index(object_id)}"

    @staticmethod
    def object_id(agent: str) -> int:
        """The object id of the agent of this name (of World.objects().id, World.agent)."""
        if not (isinstance(agent, str) and agent.startswith(_PREFIX)
                and agent[len(_PREFIX):].isdigit()):
            raise ValueError(f"{agent!r} is no agent's name (agent_<object id>)")
        return int(agent[len(_PREFIX):])

    def reset(self, seed=None, options=None):
        """Ends the run before (see close) and starts a world anew from the seed (None: one
        drawn from the operating system's entropy) and runs it to its first decision. With
        records, the run goes into a folder of its own, RECORDS/LABEL_seedSEED."""
        if self.world is not None:
            self.world.close()
            self.world = None
        if seed is None:
            seed = secrets.randbits(32)
        folder = None
        if self._records is not None:
            folder = os.path.join(self._records,
                                  f"{self._label or 'external'}_seed{_seed_text(seed)}")
            _make_run_folder(folder)
        self.world = World.__new__(World)
        self.world._begin("ecosim.Environment", self._ticks, _ecosim.EXTERNAL, seed=seed,
                          records=folder, label=self._label, **self._world_arguments)
        self.world._driven = True
        self._simulation = self.world._simulation
        self._simulation.take_departed()  # from now on the world tells who leaves
        self.agents = []
        self.possible_agents = []
        self.rewards, self._cumulative_rewards = {}, {}
        self.terminations, self.truncations, self.infos = {}, {}, {}
        self._departed = {}
        self._decision = None
        self._rewarded = None
        self.agent_selection = None
        self._join(self._simulation.agent_ids())
        self._go_on(rewarded=False)  # no step gave the first decision its reward

    def observe(self, agent):
        """The agent's observation now; for one that left the world, the one it left with."""
        if agent in self._departed:
            observation = self._departed[agent]
        elif self._decision is not None and self._decision[0] == agent:
            observation = self._decision[1]
        else:
            observation = self._observation(
                self._simulation.observation(self.object_id(agent), self._perception))
        if not self._mask_in_observation:
            return observation
        info = self.infos.get(agent)
        mask = info["action_mask"] if info and "action_mask" in info else _NO_ACTION
        return {"observation": observation, "action_mask": mask}

    def last(self, observe=True):
        """(observation, reward, termination, truncation, info) of the selected agent; its
        reward is what the steps since it last acted gave it (PettingZoo's rule)."""
        agent = self.agent_selection
        if agent is None:
            raise RuntimeError("no agent is selected: reset() first")
        return (self.observe(agent) if observe else None, self._cumulative_rewards[agent],
                self.terminations[agent], self.truncations[agent], self.infos[agent])

    def agent_iter(self, max_iter=2**63):
        """The selected agent, step after step, while there are agents (at most max_iter)."""
        return _AgentIterator(self, max_iter)

    def step(self, action, report=None):
        """The selected agent's decision: a behaviour code the action mask allows, with an
        optional report for the records; None for a terminated or truncated agent."""
        agent = self.agent_selection
        if agent is None:
            raise RuntimeError("no agent is selected: reset() first")
        if self.terminations[agent] or self.truncations[agent]:
            self._dead_step(action)
            return
        if action is None:
            raise ValueError(f"{agent} decides now: None is only for an agent that is "
                             "terminated or truncated")
        pending = self._simulation.decide(action, report)  # refuses a bad action first
        self._decision = None
        self._cumulative_rewards[agent] = 0.0
        self._clear_rewards()
        if pending is not None:
            self._select()
        elif not self._tick_ended():
            self._go_on()

    def close(self):
        """Ends the run as ecosim-run's ends (see World.close)."""
        if self.world is not None:
            self.world.close()

    def render(self):
        """Nothing to render: World.objects() is the scene (render_mode is None)."""
        return None

    def state(self):
        """Not kept as an array: the world's whole state is World.objects() (env.world)."""
        raise NotImplementedError("the world's global state is World.objects() (env.world)")

    @property
    def unwrapped(self):
        """The environment itself: it wraps nothing."""
        return self

    def __str__(self):
        return self.metadata["name"]

    # What the AEC helpers do: only the agent that decides gets a reward at a step, so
    # only its entry can be other than 0.
    def _clear_rewards(self):
        if self._rewarded in self.rewards:
            self.rewards[self._rewarded] = 0.0
        self._rewarded = None

    def _accumulate_rewards(self):
        if self._rewarded is not None:
            self._cumulative_rewards[self._rewarded] += self.rewards[self._rewarded]

    def _dead_step(self, action):
        if action is not None:
            raise ValueError(f"{self.agent_selection} is "
                             f"{'terminated' if self.terminations[self.agent_selection] else 'truncated'}"
                             f": step it with None, not {action!r}")
        agent = self.agent_selection
        for table in (self.rewards, self._cumulative_rewards, self.terminations, self.truncations,
                      self.infos):
            del table[agent]
        self.agents.remove(agent)
        self._departed.pop(agent, None)
        self._clear_rewards()
        if not self._select_first_done():
            self._go_on()

    def _observation(self, observation):
        """The world's observation with the space's dtype: np.int64 for the state code."""
        if isinstance(observation, dict):
            return {"state": np.int64(observation["state"]),
                    "perception": observation["perception"]}
        return np.int64(observation)

    def _join(self, ids):
        """Agents new to the run join, at the end of the list as in the world's."""
        for agent in map(self.agent_name, ids):
            if agent in self.rewards:
                continue
            self.agents.append(agent)
            self.possible_agents.append(agent)
            self.rewards[agent] = 0.0
            self._cumulative_rewards[agent] = 0.0
            self.terminations[agent] = False
            self.truncations[agent] = False
            self.infos[agent] = {}

    def _tick_ended(self):
        """After a main tick: the agents that left are terminated, those born join; true when
        a terminated one is selected, to be stepped with None."""
        for object_id, observation in self._simulation.take_departed(self._perception):
            agent = self.agent_name(object_id)
            if agent in self.terminations:  # born and killed in one tick: never known
                self.terminations[agent] = True
                self.infos[agent] = {"id": object_id, "action_mask": _NO_ACTION}
                self._departed[agent] = self._observation(observation)
        # Agents are born at the environment tick, which follows every 25th main tick.
        if self.world.tick % _ecosim.MAIN_TICKS_PER_ENVIRONMENT_TICK == 0:
            self._join(self._simulation.agent_ids())
        return self._select_first_done()

    def _select_first_done(self):
        for agent in self.agents:
            if self.terminations[agent] or self.truncations[agent]:
                self.agent_selection = agent
                return True
        return False

    def _go_on(self, rewarded=True):
        """Runs the world from a tick's end to the next decision, or to the tick budget."""
        while self.world.tick < self._ticks:
            pending = self._simulation.advance()
            if pending is not None:
                self._select(rewarded)
                return
            if self._tick_ended():
                return
        # The budget is spent: every agent is truncated, and the records are on disk.
        self._simulation.flush()
        for agent in self.agents:
            self.truncations[agent] = True
            self.infos[agent] = {"id": self.object_id(agent), "action_mask": _NO_ACTION}
        self._clear_rewards()
        self._decision = None
        self.agent_selection = self.agents[0] if self.agents else None

    def _select(self, rewarded=True):
        """Selects the agent whose decision is pending; the step that led to it gave it the
        world's reward (info["reward"] keeps that of the first decision after reset)."""
        object_id, observation, reward, info = self._simulation.pending_decision(self._perception)
        agent = self.agent_name(object_id)
        self._decision = (agent, self._observation(observation))
        if rewarded:
            self.rewards[agent] = reward
            self._rewarded = agent
            self._accumulate_rewards()
        self.infos[agent] = info
        self.agent_selection = agent

    def __repr__(self):
        world = "not reset" if self.world is None else repr(self.world)
        return f"<ecosim.Environment ticks={self._ticks} {world}>"
