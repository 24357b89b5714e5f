"""ecosim.Environment against the rules of PettingZoo's agent-by-agent (AEC) API, one case per
rule, each for observations of the state alone, with the perception, and with the action mask
in the observation. A run is played once per configuration with actions drawn by
action_space(agent).sample(mask), everything the rules read noted at reset and after every
step; each rule then reads the notes."""

import dataclasses
import functools
import json
import pathlib
import shutil
import tempfile

import numpy as np
import pytest

import ecosim

# A small crowded world: within 400 ticks agents decide, die, are born and are truncated.
WORLD = dict(width=420, height=522, records=None)
TICKS, SEED = 400, 7
CONFIGURATIONS = {
    "state": {},
    "perception": {"perception": True},
    "state and mask": {"mask_in_observation": True},
    "perception and mask": {"perception": True, "mask_in_observation": True},
}


@dataclasses.dataclass
class Tables:
    """What the environment's tables hold at one moment."""

    agents: list
    possible_agents: list
    num_agents: int
    rewards: dict
    cumulative: dict
    terminations: dict
    truncations: dict
    infos: dict

    @classmethod
    def of(cls, env):
        return cls(list(env.agents), list(env.possible_agents), env.num_agents, dict(env.rewards),
                   dict(env._cumulative_rewards), dict(env.terminations), dict(env.truncations),
                   dict(env.infos))


@dataclasses.dataclass
class Step:
    agent: str
    last: tuple  # (observation, reward, terminated, truncated, info)
    action: object
    refused: list  # the answers the environment refused before the action, as (answer, error)
    same_spaces: bool  # observation_space and action_space gave the same objects twice
    after: Tables


@dataclasses.dataclass
class Run:
    env: ecosim.Environment
    options: dict
    at_reset: Tables
    steps: list


def play(options, seed=SEED):
    env = ecosim.Environment(ticks=TICKS, **options, **WORLD)
    env.reset(seed=seed)
    env.action_space(None).seed(seed)
    at_reset = Tables.of(env)
    steps = []
    for agent in env.agent_iter():
        observation, reward, terminated, truncated, info = env.last()
        same = (env.observation_space(agent) is env.observation_space(agent)
                and env.action_space(agent) is env.action_space(agent))
        refused = []
        for answer in ([3] if terminated or truncated else [None]):
            try:
                env.step(answer)
            except ValueError as error:
                refused.append((answer, error))
        action = None if terminated or truncated else env.action_space(agent).sample(info["action_mask"])
        env.step(action)
        steps.append(Step(agent, (observation, reward, terminated, truncated, info), action, refused,
                          same, Tables.of(env)))
    return Run(env, options, at_reset, steps)


@functools.cache
def run_of(configuration, seed=SEED):
    return play(CONFIGURATIONS[configuration], seed)


def decisions(run):
    return [step for step in run.steps if not (step.last[2] or step.last[3])]


def same(a, b):
    """Equal in value and in type, through dicts, tuples and arrays."""
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, (tuple, list)):
        return len(a) == len(b) and all(map(same, a, b))
    if isinstance(a, np.ndarray):
        return a.dtype == b.dtype and np.array_equal(a, b)
    return a == b


# The rules. Each takes a run and asserts.

def the_run_shows_decisions_deaths_births_and_truncations(run):
    assert len(decisions(run)) > 500
    assert any(step.last[2] for step in run.steps) and any(step.last[3] for step in run.steps)
    assert len(run.steps[-1].after.possible_agents) > len(run.at_reset.agents)
    assert run.env.world.tick == TICKS and run.env.agents == []


def rewards_are_zero_after_reset(run):
    assert run.at_reset.rewards and set(run.at_reset.rewards.values()) == {0}
    assert set(run.at_reset.cumulative.values()) == {0}
    assert run.steps[0].last[1] == 0
    assert run.steps[0].last[4]["reward"] != 0, "the first decision has a reward of the world's"


def rewards_hold_exactly_what_each_step_gave(run):
    # A step gives the world's reward to the agent whose decision it leads to, and nothing
    # to any other agent.
    for step, following in zip(run.steps, run.steps[1:]):
        done = following.last[2] or following.last[3]
        given = {} if done else {following.agent: following.last[4]["reward"]}
        assert step.after.rewards == {a: given.get(a, 0.0) for a in step.after.agents}


def cumulative_rewards_add_up_the_rewards(run):
    before = run.at_reset.cumulative
    for step in run.steps:
        for agent, reward in step.after.rewards.items():
            previous = 0.0 if agent == step.agent else before.get(agent, 0.0)  # 0: born
            assert step.after.cumulative[agent] == previous + reward
        before = step.after.cumulative


def last_gives_the_sum_since_the_agent_last_acted_then_starts_from_zero(run):
    since = dict.fromkeys(run.at_reset.agents, 0.0)
    for step in run.steps:
        assert step.last[1] == since[step.agent]
        since[step.agent] = 0.0
        for agent, reward in step.after.rewards.items():
            since[agent] = since.get(agent, 0.0) + reward


def the_worlds_reward_at_every_decision_is_in_info(run):
    # The same decisions given through World.step(policy=...), which passes the world's own
    # reward at each decision.
    given = [(step.last[4]["id"], step.action) for step in decisions(run)]
    world_rewards = []

    def replay(agent, observation, reward, info):
        expected, action = given[len(world_rewards)]
        assert agent == expected
        world_rewards.append(reward)
        return action

    world = ecosim.World(ecosim.EXTERNAL, seed=SEED, **WORLD)
    world.step(TICKS, policy=replay)
    assert len(world_rewards) == len(given)
    assert [step.last[4]["reward"] for step in decisions(run)] == world_rewards
    # and last() gives it from the second decision on
    assert [step.last[1] for step in decisions(run)][1:] == world_rewards[1:]


def the_tables_have_exactly_the_keys_of_agents(run):
    for tables in [run.at_reset] + [step.after for step in run.steps]:
        for table in (tables.rewards, tables.cumulative, tables.terminations, tables.truncations,
                      tables.infos):
            assert list(table) == tables.agents


def a_done_agent_is_stepped_with_none_and_leaves_agents(run):
    finished = set()
    for step in run.steps:
        done = step.last[2] or step.last[3]
        assert step.agent not in finished
        (answer, error), = step.refused
        if done:
            finished.add(step.agent)
            assert step.action is None and answer == 3 and "step it with None" in str(error)
            assert step.agent not in step.after.agents
            assert step.last[2] != step.last[3], "terminated or truncated, not both"
        else:
            assert answer is None and "decides now" in str(error)
            assert step.agent in step.after.agents
    assert finished == set(run.steps[-1].after.possible_agents)


def agents_are_among_possible_agents(run):
    for tables in [run.at_reset] + [step.after for step in run.steps]:
        assert set(tables.agents) <= set(tables.possible_agents)
        assert len(set(tables.possible_agents)) == len(tables.possible_agents)


def num_agents_is_the_length_of_agents(run):
    for tables in [run.at_reset] + [step.after for step in run.steps]:
        assert tables.num_agents == len(tables.agents)
    assert run.env.max_num_agents == len(run.env.possible_agents)


def observations_are_in_their_space_with_its_dtype(run):
    space = run.env.observation_space(run.steps[0].agent)
    for step in run.steps:
        observation = step.last[0]
        assert space.contains(observation), observation
        if run.options.get("mask_in_observation"):
            assert observation["action_mask"].dtype == np.int8
            observation = observation["observation"]
        if run.options.get("perception"):
            assert type(observation["state"]) is np.int64
            assert observation["perception"].dtype == np.float64
        else:
            assert type(observation) is np.int64


def the_spaces_are_the_same_objects_every_call(run):
    assert all(step.same_spaces for step in run.steps)


def a_sample_with_the_mask_is_an_allowed_action(run):
    for step in decisions(run):
        assert type(step.action) is np.int64 and step.action in step.last[4]["actions"]


def agents_are_named_by_their_object_ids(run):
    for step in run.steps:
        object_id = step.last[4]["id"]
        assert step.agent == f"agent_{object_id}" == ecosim.Environment.agent_name(object_id)
        assert ecosim.Environment.object_id(step.agent) == object_id


def the_action_mask_is_in_the_observation_when_asked(run):
    for step in run.steps:
        observation, info = step.last[0], step.last[4]
        if run.options.get("mask_in_observation"):
            assert observation.keys() == {"observation", "action_mask"}
            assert np.array_equal(observation["action_mask"], info["action_mask"])
        else:
            assert not isinstance(observation, dict) or "action_mask" not in observation


def reset_with_a_seed_twice_gives_the_same_run(run):
    again = play(run.options)
    assert len(again.steps) == len(run.steps)
    for first, second in zip(run.steps, again.steps):
        assert (first.agent, first.action) == (second.agent, second.action)
        assert same(first.last, second.last)
    assert not same([s.last for s in play(run.options, SEED + 1).steps],
                    [s.last for s in run.steps])


def reset_without_a_seed_draws_one(run):
    env = ecosim.Environment(ticks=20, **run.options, **WORLD)
    seeds = set()
    for _ in range(3):
        env.reset()
        seeds.add(env.world.seed)
    assert len(seeds) == 3


def records_keep_each_resets_run_in_a_folder_of_its_own(run):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="ecosim-conformance-"))
    try:
        world = {key: value for key, value in WORLD.items() if key != "records"}
        env = ecosim.Environment(ticks=30, records=folder, **run.options, **world)
        for seed in (5, 6):
            env.reset(seed=seed)
            for _ in env.agent_iter():
                _, _, terminated, truncated, info = env.last()
                env.step(None if terminated or truncated else info["actions"][0])
        with pytest.raises(ValueError, match="holds a run already"):
            env.reset(seed=5)
        env.close()
        for seed in (5, 6):
            kept = folder / f"external_seed{seed}"
            assert any((kept / "Program_Data").iterdir()) and (kept / "Run_Tables").is_dir()
            manifest = json.loads((kept / "run.json").read_text())
            assert (manifest["seed"], manifest["state"]) == (seed, "ended")
    finally:
        shutil.rmtree(folder)


RULES = [the_run_shows_decisions_deaths_births_and_truncations, rewards_are_zero_after_reset,
         rewards_hold_exactly_what_each_step_gave, cumulative_rewards_add_up_the_rewards,
         last_gives_the_sum_since_the_agent_last_acted_then_starts_from_zero,
         the_worlds_reward_at_every_decision_is_in_info, the_tables_have_exactly_the_keys_of_agents,
         a_done_agent_is_stepped_with_none_and_leaves_agents, agents_are_among_possible_agents,
         num_agents_is_the_length_of_agents, observations_are_in_their_space_with_its_dtype,
         the_spaces_are_the_same_objects_every_call, a_sample_with_the_mask_is_an_allowed_action,
         agents_are_named_by_their_object_ids, the_action_mask_is_in_the_observation_when_asked,
         reset_with_a_seed_twice_gives_the_same_run, reset_without_a_seed_draws_one,
         records_keep_each_resets_run_in_a_folder_of_its_own]


@pytest.mark.parametrize("configuration", CONFIGURATIONS)
@pytest.mark.parametrize("rule", RULES, ids=lambda rule: rule.__name__)
def test_rule(rule, configuration):
    rule(run_of(configuration))


@pytest.mark.parametrize("name", ["agent17", "agent_", "agent_x", 17, "agent_-1"])
def test_what_is_no_agents_name(name):
    with pytest.raises(ValueError, match="no agent's name"):
        ecosim.Environment.object_id(name)
