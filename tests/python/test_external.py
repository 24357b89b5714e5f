"""A world of the "external" algorithm whose policy delegates every decision to a built-in
Q-learning controller, driven through the module with the world's generator and reporting
that controller's values and probabilities, writes the swarm data and ethogram records of the
built-in Q-learning world, whether the policy is called by World.step or driven through the
Environment's agent_iter. The RMS files are the built-in world's alone: the external
algorithm keeps no action values of its own to take them from, and writes none."""

import pytest

import ecosim
from conftest import folder_contents
from delegate import Delegate

TICKS = 1500
SEED = 20260202
PARAMETERS = dict(epsilon=0.2, alpha=0.3, discount=0.4)


def stepped_with_policy(folder):
    world = ecosim.World(ecosim.EXTERNAL, seed=SEED, records=folder, **PARAMETERS)
    policy = Delegate(world, "q-learning")
    for n in (700, 1, 799):  # split anywhere, as a run's ticks may be
        world.step(n, policy=policy)
    world.close()


def driven_through_the_environment(folder):
    env = ecosim.Environment(ticks=TICKS, records=folder, **PARAMETERS)
    env.reset(seed=SEED)
    policy = Delegate(env.world, "q-learning")
    for agent in env.agent_iter():
        observation, reward, terminated, truncated, info = env.last()
        if terminated or truncated:
            env.step(None)
        else:
            env.step(*policy(agent, observation, reward, info))
    assert env.world.tick == TICKS
    env.close()


@pytest.mark.parametrize("drive", [stepped_with_policy, driven_through_the_environment])
def test_delegating_to_q_learning_writes_the_built_in_records(tmp_path, drive):
    (tmp_path / "builtin").mkdir()
    (tmp_path / "external").mkdir()
    with ecosim.World("q-learning", seed=SEED, records=tmp_path / "builtin", **PARAMETERS) as world:
        world.step(TICKS)
    drive(tmp_path / "external")
    builtin = folder_contents(tmp_path / "builtin" / "Program_Data")
    external = folder_contents(tmp_path / "external" / "Program_Data")
    rms = {name for name in builtin if name.startswith("RMS_")}
    assert rms and len(builtin) > 2 * len(rms)
    assert not any(name.startswith("RMS_") for name in external)
    assert external.keys() == builtin.keys() - rms
    for name in external:
        assert external[name] == builtin[name], name
