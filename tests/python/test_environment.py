"""ecosim.Environment against the published rules of PettingZoo's AEC API: who is selected
and in which order, what last() says after every step, how a terminated or truncated agent
is stepped (with None) and leaves, that reset(seed) reproduces a run, and that agents born
during the run join it."""

import numpy as np
import pytest

import ecosim

# A small crowded world: swarms form, agents die and are born within a few hundred ticks.
WORLD = dict(width=420, height=522, records=None)


def masked_choice(generator, info):
    return int(generator.choice(np.flatnonzero(info["action_mask"])))


def play(env, seed, first_agents=None):
    """Plays a run with a seeded random policy, checking every rule at every step; returns
    what was seen, step by step."""
    env.reset(seed=seed)
    if first_agents is not None:
        first_agents.extend(env.agents)
    generator = np.random.default_rng(seed)
    seen = []
    done = set()
    # reset runs the world to its first decision: the rewards it gave count as a step's.
    accumulated = dict(env.rewards)
    tick_of_last, place_of_last = -1, -1
    for agent in env.agent_iter():
        observation, reward, terminated, truncated, info = env.last()
        # last() is the selected agent's entry of every table, and its reward what the
        # rewards of the steps since its own last step add up to.
        assert agent == env.agent_selection
        assert (terminated, truncated) == (env.terminations[agent], env.truncations[agent])
        assert info is env.infos[agent]
        assert reward == accumulated[agent]
        assert env.last(observe=False)[0] is None
        assert env.observation_space(agent).contains(observation), observation
        if terminated or truncated:
            assert agent not in done, "an agent is done once"
            done.add(agent)
            with pytest.raises(ValueError, match="step it with None"):
                env.step(3)
            env.step(None)
            assert agent not in env.agents
        else:
            # A decision: the agents of one tick come in the world's list order, and each is
            # the leader of a swarm of two or more at its step.
            tick = env.world.tick
            place = env.agents.index(agent)
            assert (tick, place) > (tick_of_last, place_of_last)
            tick_of_last, place_of_last = tick, place
            assert info["swarm_size"] >= 2
            assert info["actions"] == tuple(np.flatnonzero(info["action_mask"]))
            with pytest.raises(ValueError, match="decides now"):
                env.step(None)
            action = masked_choice(generator, info)
            env.step(action)
        accumulated[agent] = 0.0
        for other, r in env.rewards.items():
            accumulated[other] = accumulated.get(other, 0.0) + r
        # The tables hold exactly the agents, which possible_agents all include.
        for table in (env.rewards, env.terminations, env.truncations, env.infos):
            assert table.keys() == set(env.agents)
        assert set(env.agents) <= set(env.possible_agents)
        seen.append((agent, observation if np.isscalar(observation) else observation["state"],
                     reward, terminated, truncated, info.get("decision")))
    return seen


def test_a_run_keeps_every_rule_and_ends_truncated_at_its_budget():
    env = ecosim.Environment(ticks=400, **WORLD)
    first_agents = []
    seen = play(env, 7, first_agents)
    assert env.world.tick == 400 and not env.agents and env.agent_selection is None
    deaths = [s for s in seen if s[3]]
    truncations = [s for s in seen if s[4]]
    assert deaths and truncations, "the run shows both ends of an agent"
    born = set(env.possible_agents) - set(first_agents)
    ids = ecosim.Environment.object_id
    assert born and min(map(ids, born)) > max(map(ids, first_agents)), \
        "agents born during the run joined it"
    assert any(s[0] in born and s[5] is not None for s in seen), "and decided"
    # Every agent of the run ended once, dead or at the budget.
    assert {s[0] for s in deaths + truncations} == set(env.possible_agents)


def test_reset_with_a_seed_reproduces_the_run():
    env = ecosim.Environment(ticks=150, **WORLD)
    first = play(env, seed=11)
    again = play(env, seed=11)
    other = play(env, seed=12)
    assert len(first) > 100
    assert again == first
    assert other != first


def test_the_agents_asked_are_each_ticks_leaders_in_list_order():
    world = ecosim.World(ecosim.EXTERNAL, seed=5, **WORLD)
    asked = []

    def policy(agent, state, reward, info):
        asked.append(agent)
        return info["actions"][0]

    for _ in range(80):
        asked.clear()
        world.step(1, policy=policy)
        # Between ticks, the leaders are the agents that led a swarm of two or more at their
        # own steps: each was asked, in the order of the list; the others asked have died.
        objects = world.objects()
        leaders = objects[(objects.role == "leader") & (objects.swarm_size >= 2)]
        assert [a for a in asked if a in set(objects.id)] == list(leaders.id)


def test_observations_with_perception_and_what_a_decision_refuses():
    env = ecosim.Environment(ticks=30, perception=True, **WORLD)
    env.reset(seed=3)
    observation, _, _, _, info = env.last()
    space = env.observation_space(env.agent_selection)
    assert space.contains(observation)
    assert observation["perception"].shape == (len(ecosim.PERCEPTION),)
    objects = env.world.objects().set_index("id")
    fields = dict(zip(ecosim.PERCEPTION, observation["perception"]))
    assert fields["energy"] == objects.energy[info["id"]]
    assert fields["swarm_size"] == info["swarm_size"] >= 2

    refused = [0] + [code for code in range(13) if not info["action_mask"][code]]
    before = (env.agent_selection, env.world.decisions)
    for action in refused:
        with pytest.raises(ValueError, match="is not one that"):
            env.step(action)
    for report, error in [({"value": float("nan")}, ValueError), ({"probabilities": [1.0]}, ValueError),
                          ({"values": 1}, ValueError), ("high", TypeError)]:
        with pytest.raises(error):
            env.step(info["actions"][0], report)
    with pytest.raises(TypeError):
        env.step("3")
    # Numbers beyond what the core holds are values out of range, named.
    with pytest.raises(ValueError, match="^action: 100000000000000000000 is not a behaviour"):
        env.step(10**20)
    with pytest.raises(ValueError, match="^value: 1000000000.* is beyond the range"):
        env.step(info["actions"][0], {"value": 10**400})
    assert (env.agent_selection, env.world.decisions) == before
    # The world is the environment's to step.
    with pytest.raises(RuntimeError, match="driven by its ecosim.Environment"):
        env.world.step(1)
    env.step(np.int64(info["actions"][-1]))  # NumPy's integers are codes too
    assert env.world.decisions == before[1] + 1


@pytest.mark.parametrize("make, error, message", [
    (lambda: ecosim.Environment(ticks=10, epsilno=0.1), TypeError, "epsilno"),
    (lambda: ecosim.Environment(ticks=10, seed=3), TypeError, "reset\\(seed\\) gives it"),
    (lambda: ecosim.Environment(ticks=-1), ValueError, "ticks: '-1'"),
    (lambda: ecosim.Environment(ticks=10, epsilon="x", records=None).reset(seed=1), ValueError,
     "epsilon: 'x' is not a valid"),
    (lambda: ecosim.Environment(ticks=10, records=None).last(), RuntimeError, "reset\\(\\) first"),
])
def test_what_an_environment_refuses(make, error, message):
    with pytest.raises(error, match=message):
        make()
