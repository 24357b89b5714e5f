"""A world of the "external" algorithm whose policy delegates every decision to a built-in
Q-learning controller, driven through the module with the world's generator and reporting
that controller's values and probabilities, writes the swarm data and ethogram records of the
built-in Q-learning world, whether the policy is called by World.step or driven through the
Environment's agent_iter. The RMS files are the built-in world's alone: the external
algorithm keeps no action values of its own to take them from, and writes none."""

import numpy as np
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
    return folder


def driven_through_the_environment(folder):
    """The Environment keeps each reset's run in a folder of its own."""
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
    return folder / f"external_seed{SEED}"


@pytest.mark.parametrize("drive", [stepped_with_policy, driven_through_the_environment])
def test_delegating_to_q_learning_writes_the_built_in_records(tmp_path, drive):
    (tmp_path / "builtin").mkdir()
    (tmp_path / "external").mkdir()
    with ecosim.World("q-learning", seed=SEED, records=tmp_path / "builtin", **PARAMETERS) as world:
        world.step(TICKS)
    run = drive(tmp_path / "external")
    builtin = folder_contents(tmp_path / "builtin" / "Program_Data")
    external = folder_contents(run / "Program_Data")
    rms = {name for name in builtin if name.startswith("RMS_")}
    assert rms and len(builtin) > 2 * len(rms)
    assert not any(name.startswith("RMS_") for name in external)
    assert external.keys() == builtin.keys() - rms
    for name in external:
        assert external[name] == builtin[name], name


def search_reporting(agent, state, reward, info):
    """Search (every state offers it), reported as a value by state and uniform chances."""
    return 3, {"value": state / 10, "action_values": [state] * len(info["actions"])}


def test_a_failing_policy_leaves_its_decision_pending_and_the_run_goes_on_from_there(tmp_path):
    (tmp_path / "straight").mkdir()
    (tmp_path / "broken").mkdir()
    with ecosim.World(ecosim.EXTERNAL, seed=9, records=tmp_path / "straight") as world:
        world.step(120, policy=search_reporting)

    fail = [False]

    def failing(*decision):
        if fail[0]:
            fail[0] = False
            raise KeyError("the policy's own fault")
        return search_reporting(*decision)

    world = ecosim.World(ecosim.EXTERNAL, seed=9, records=tmp_path / "broken")
    world.step(50, policy=failing)
    fail[0] = True
    with pytest.raises(KeyError, match="own fault"):
        world.step(70, policy=failing)
    pending = world.pending
    assert pending is not None and world.tick == 50
    with pytest.raises(RuntimeError, match=f"agent {pending}'s decision is pending"):
        world.step(5)
    agent, state, reward, info = world.pending_decision()
    assert agent == pending and info["decision"] == world.decisions + 1
    fail[0] = True
    with pytest.raises(KeyError):  # asked again first, the policy fails again
        world.step(70, policy=failing)
    assert world.pending == pending
    # Given by hand, the tick goes on to its next decision; a step with a policy ends the
    # tick that waited as the first of its ticks.
    assert world.decide(*search_reporting(agent, state, reward, info)) != pending
    world.step(120 - world.tick, policy=failing)
    assert world.tick == 120
    world.close()
    for folder in ("Program_Data", "Run_Tables"):
        assert folder_contents(tmp_path / "broken" / folder) == \
            folder_contents(tmp_path / "straight" / folder)


@pytest.mark.parametrize("answer, error, message", [
    (0, ValueError, "behaviour 0 is not one that agent"),
    (True, TypeError, "must be a behaviour code"),
    ((3, {"value": 1.0}, 2), TypeError, "an action or \\(action, report\\)"),
    ((3, {"velue": 1.0}), ValueError, "not 'velue'"),
    ((3, {"probabilities": [0.5, 0.5]}), ValueError, "2 numbers for agent"),
    ((3, {"probabilities": [2.0] * 13}), ValueError, "not a probability in 0..1"),
    ((3, {"action_values": "1234567"}), TypeError, "must be a sequence of numbers"),
    ((3, {"value": float("inf")}), ValueError, "not a finite number"),
    (10**20, ValueError, "^action: 100000000000000000000 is not a behaviour"),
    ((3, {"value": 10**400}), ValueError, "^value: 1000000000.*characters\\) is beyond the range"),
    ((3, {"action_values": [10**400] * 13}), ValueError, "^action_values: 1000"),
])
def test_an_answer_that_does_not_fit_is_refused_and_the_decision_stays_open(answer, error, message):
    world = ecosim.World(ecosim.EXTERNAL, seed=4, records=None)
    with pytest.raises(error, match=message):
        world.step(10, policy=lambda *_: answer)
    assert world.pending is not None and world.decisions == 0
    world.decide(3, {"probabilities": [1.0 / 13] * 13})  # or by behaviour code
    assert world.decisions == 1


def test_what_an_external_world_and_a_controller_refuse():
    external = ecosim.World(ecosim.EXTERNAL, seed=1, records=None)
    builtin = ecosim.World("sarsa", seed=1, records=None)
    for call, error, message in [
        (lambda: external.step(1), ValueError, "need a policy"),
        (lambda: builtin.step(1, policy=search_reporting), ValueError, "sarsa makes its own"),
        (lambda: external.step(1, policy=3), TypeError, "must be callable"),
        (lambda: external.decide(3), RuntimeError, "no decision is pending"),
        (lambda: ecosim.Controller(external, "external"), ValueError, "not one of the built-in"),
        (lambda: ecosim.Controller(external, 12), ValueError, "not one of the built-in"),
        (lambda: ecosim.Controller("world", 3), TypeError, "belongs to an ecosim.World"),
        (lambda: ecosim.Controller(external, "q-learning").select(17), ValueError,
         "^state: 17 is not a whole number in 0..16"),
        (lambda: ecosim.Controller(external, "q-learning").select(10**20), ValueError, "^state: 1000"),
        (lambda: ecosim.Controller(external, "q-learning").update(0, 1, 10**400, 0, 1), ValueError,
         "^reward: 1000"),
        (lambda: ecosim.Controller(external, "q-learning").update(0, 13, 0.5, 0, 1), ValueError,
         "^previous_action: 13 is not a whole number in 0..12"),
        (lambda: external.agent(10**20), ValueError, "^object_id: 1000"),
        (lambda: ecosim.Controller(external, "rein-comp-rs").end_episode(), ValueError,
         "end_episode\\(swarm=NUMBER\\)"),
    ]:
        with pytest.raises(error, match=message):
            call()


def test_the_inspector_shows_what_the_policy_reported():
    world = ecosim.World(ecosim.EXTERNAL, seed=2, records=None).step(30, policy=search_reporting)
    objects = world.objects()
    leader = objects[(objects.role == "leader") & (objects.swarm_size >= 2)].iloc[0]
    report = world.agent(leader.id)
    assert report.algorithm == "external" and not report.preferences
    assert list(report.actions.value) == [leader.state] * len(report.actions)
    assert np.allclose(report.actions.probability, 1 / len(report.actions))
