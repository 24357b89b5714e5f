"""A world driven from Python writes the records and the run's tables of ecosim-run with the
same arguments."""

import json
import os

import pytest

import ecosim
from conftest import folder_contents

# Every parameter its own value, so that one given to the wrong option shows.
PARAMETERS = dict(epsilon=0.15, alpha=0.25, discount=0.35, lambda_=0.45, beta=0.55)
RUNNER_PARAMETERS = ["--epsilon", 0.15, "--alpha", 0.25, "--discount-rate", 0.35,
                     "--lambda", 0.45, "--beta", 0.55]
TICKS = 700
# The ticks in calls of uneven lengths: the environment ticks must fall where one run puts them.
STEPS = (313, 0, 1, 386)


def python_and_runner_records(tmp_path, runner, world_arguments, runner_arguments):
    (tmp_path / "py").mkdir()
    (tmp_path / "run").mkdir()
    with ecosim.World(records=tmp_path / "py", **world_arguments) as world:
        for n in STEPS:
            world.step(n)
        assert world.tick == TICKS
    runner(*runner_arguments, "--ticks", TICKS, "--data-dir", tmp_path / "run", "--quiet")
    ours, theirs = folder_contents(tmp_path / "py"), folder_contents(tmp_path / "run")
    # The two manifests tell the same run, each made by its own shell.
    manifests = [json.loads(contents.pop("run.json")) for contents in (ours, theirs)]
    for manifest in manifests:
        for how in ("shell", "command", "started", "finished", "summary", "version"):
            del manifest[how]
    assert manifests[0] == manifests[1]
    assert manifests[0]["state"] == "ended" and manifests[0]["tick"] == TICKS
    # Program_Data and Run_Tables
    return ours, theirs


@pytest.mark.parametrize("algorithm", ecosim.ALGORITHMS)
def test_every_algorithm_writes_the_runners_records(tmp_path, runner, algorithm):
    ours, theirs = python_and_runner_records(
        tmp_path, runner, dict(algorithm=algorithm, seed=20260101, **PARAMETERS),
        ["--algorithm", algorithm, "--seed", 20260101, *RUNNER_PARAMETERS])
    assert any(name.startswith("Program_Data") for name in theirs), "the run wrote no records"
    assert ours.keys() == theirs.keys()
    for name in theirs:
        assert ours[name] == theirs[name], name


@pytest.mark.parametrize("world_arguments, runner_arguments", [
    (dict(algorithm=3, seed=9), ["-a", "q-learning", "-s", 9]),  # the defaults agree
    (dict(algorithm="sarsa", seed=4, width=900, height=600, scale=2),
     ["-a", "sarsa", "-s", 4, "--width", 900, "--height", 600, "--scale", 2]),
    (dict(algorithm="mc-off-rs", seed=5, generate_agents=False, kill_agents=False,
          generate_adversaries=False),
     ["-a", "mc-off-rs", "-s", 5, "--no-generate-agents", "--no-kill-agents",
      "--no-generate-adversaries"]),
    # The ethogram files it reads back are removed at the end.
    (dict(algorithm="actor-critic-rs", seed=6, record_kinds=["swarm", "rms"]),
     ["-a", "actor-critic-rs", "-s", 6, "--records", "swarm,rms"]),
])
def test_the_worlds_options_are_the_runners(tmp_path, runner, world_arguments, runner_arguments):
    ours, theirs = python_and_runner_records(tmp_path, runner, world_arguments, runner_arguments)
    assert theirs and ours == theirs


def test_a_closed_world_takes_no_more_steps():
    world = ecosim.World("q-learning", seed=1, records=None).step(10)
    world.close()
    world.close()  # once closed, it stays so
    assert world.closed and world.tick == 10
    with pytest.raises(RuntimeError, match="the world is closed"):
        world.step(1)


@pytest.mark.parametrize("algorithm", ["q-learning", "rein-comp-rs"])
def test_a_world_told_no_folder_keeps_no_records_and_touches_none(tmp_path, monkeypatch,
                                                                  algorithm):
    """The working directory's Program_Data, and what a user keeps there, stay as they were;
    a table-steered algorithm, which learns from its own records, learns as it does with
    them."""
    monkeypatch.chdir(tmp_path)
    (tmp_path / "Program_Data").mkdir()
    (tmp_path / "Program_Data" / "my_results.txt").write_text("mine\n")
    before = folder_contents(tmp_path)
    (tmp_path / "kept").mkdir()
    with ecosim.World(algorithm, seed=5) as alone, \
            ecosim.World(algorithm, seed=5, records=tmp_path / "kept") as kept:
        alone.step(600)
        kept.step(600)
        assert alone.objects().equals(kept.objects())
        private = alone.records
    env = ecosim.Environment(ticks=60, width=420, height=522)
    env.reset(seed=1)
    for agent in env.agent_iter():
        observation, reward, terminated, truncated, info = env.last()
        env.step(None if terminated or truncated else info["actions"][0])
    env.close()
    assert private is None or not os.path.exists(private)
    assert {name: data for name, data in folder_contents(tmp_path).items()
            if not name.startswith("kept/")} == before
