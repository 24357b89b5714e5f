"""ecosim.VectorEnvironment: every world makes, row by row and byte for byte in its records,
the run an ecosim.Environment with its seed makes for the same policy, whatever the threads;
the batch's shape; the seeds of the runs that follow; what a step refuses."""

import json
import shutil

import numpy as np
import pytest

import ecosim
from conftest import folder_contents

WORLD = dict(width=420, height=522)  # crowded: deaths and births within 150 ticks
TICKS = 150
SEEDS = [11, 12, 13, 14, 15, 16, 17]  # three worlds: two or three runs each


def choice(agent, state, decision, mask):
    """A policy of the row alone: the same decision wherever the row is seen."""
    allowed = np.flatnonzero(mask)
    return allowed[(agent * 7 + decision * 13 + state) % len(allowed)]


def report(state, decision, mask):
    return {"value": state / 10 + decision % 3, "probabilities": mask / mask.sum(),
            "action_values": np.arange(13) * 0.5 + state}


def environment_rows(seed, folder):
    env = ecosim.Environment(ticks=TICKS, perception=True, records=folder, **WORLD)
    env.reset(seed=seed)
    rows = []
    for agent in env.agent_iter():
        observation, _, terminated, truncated, info = env.last()
        row = (info["id"], observation["state"], tuple(observation["perception"]), terminated,
               truncated)
        if terminated or truncated:
            env.step(None)
        else:
            mask, decision = info["action_mask"], info["decision"]
            row += (info["reward"], info["previous_state"], info["previous_behaviour"], decision,
                    info["learning_state"], info["episode_ended"], info["swarm_size"])
            action = choice(info["id"], observation["state"], decision, mask)
            env.step(action, report(observation["state"], decision, mask))
        rows.append(row)
    env.close()
    return rows


def vector_rows(threads, folder):
    """Every run's rows, by seed, and the seeds each world ran in turn."""
    env = ecosim.VectorEnvironment(3, ticks=TICKS, seeds=SEEDS, threads=threads, perception=True,
                                   records=folder, **WORLD)
    assert env.threads == threads
    observations, infos = env.reset()
    terminations = truncations = np.zeros(3, bool)
    runs, order = {}, {0: [], 1: [], 2: []}
    while not env.finished:
        states, mask = observations["state"], infos["action_mask"]
        for r, world in enumerate(infos["world"]):
            seed = infos["seed"][r]
            if not order[world] or order[world][-1] != seed:
                order[world].append(seed)
            row = (infos["agent"][r], states[r], tuple(observations["perception"][r]),
                   terminations[r], truncations[r])
            if not (terminations[r] or truncations[r]):
                row += (infos["reward"][r], infos["previous_state"][r], infos["previous_behaviour"][r],
                        infos["decision"][r], infos["learning_state"][r], infos["episode_ended"][r],
                        infos["swarm_size"][r])
            runs.setdefault(seed, []).append(row)
        # A done agent's row: its action and report are not used.
        actions = [choice(a, s, d, m) if m.any() else 0
                   for a, s, d, m in zip(infos["agent"], states, infos["decision"], mask)]
        reports = [report(s, d, m if m.any() else np.ones(13))
                   for s, d, m in zip(states, infos["decision"], mask)]
        observations, rewards, terminations, truncations, infos = env.step(
            actions, value=[r["value"] for r in reports],
            probabilities=[r["probabilities"] for r in reports],
            action_values=[r["action_values"] for r in reports])
        assert np.array_equal(rewards, infos["reward"])
    env.close()
    return runs, order


@pytest.mark.parametrize("threads", [1, 3])
def test_each_world_makes_the_run_of_an_environment_with_its_seed(tmp_path, threads):
    runs, order = vector_rows(threads, tmp_path / "vector")
    # World i's runs take every third seed of the list, one after the other.
    assert order == {0: [11, 14, 17], 1: [12, 15], 2: [13, 16]}
    for seed in SEEDS:
        alone = environment_rows(seed, tmp_path / "alone")
        assert len(alone) > 300 and any(row[3] for row in alone) and any(row[4] for row in alone)
        assert runs[seed] == alone, seed
        run = f"external_seed{seed}"
        for kept in ("Program_Data", "Run_Tables"):
            vector_files = folder_contents(tmp_path / "vector" / run / kept)
            assert vector_files == folder_contents(tmp_path / "alone" / run / kept), (seed, kept)
            assert vector_files


def test_a_batch_has_a_row_for_every_world_in_its_spaces():
    env = ecosim.VectorEnvironment(5, ticks=40, seeds=3, threads=2, perception=True,
                                   mask_in_observation=True, **WORLD)
    env.single_action_space.seed(0)
    observations, infos = env.reset()
    space = env.single_observation_space
    for step in range(5000):
        if min(infos["run"]) > 0:  # every world went on to its next run
            break
        inner = observations["observation"]
        assert list(infos["world"]) == [0, 1, 2, 3, 4]
        assert inner["state"].dtype == np.int64 and inner["perception"].shape == (5, 18)
        assert observations["action_mask"].dtype == np.int8
        assert observations["action_mask"] is infos["action_mask"]
        for r in range(5):
            row = {"observation": {"state": inner["state"][r], "perception": inner["perception"][r]},
                   "action_mask": observations["action_mask"][r]}
            assert space.contains(row)
        actions = [env.single_action_space.sample(m) for m in observations["action_mask"]]
        observations, rewards, terminations, truncations, infos = env.step(actions)
        assert rewards.dtype == np.float64 and terminations.dtype == truncations.dtype == bool
    assert min(infos["run"]) > 0, "the worlds went on to their next runs"
    # An int s gives world i the seeds s + i, s + i + 5, ...
    assert all(seed == 3 + world + 5 * run
               for seed, world, run in zip(infos["seed"], infos["world"], infos["run"]))


def test_reset_with_a_seed_starts_the_same_runs_and_without_one_draws_them():
    env = ecosim.VectorEnvironment(4, ticks=60, threads=2, **WORLD)

    def batches(seed):
        observations, infos = env.reset(seed=seed)
        seen = [(observations, infos["agent"], infos["reward"])]
        for _ in range(100):
            observations, rewards, _, _, infos = env.step(
                [np.flatnonzero(m)[-1] if m.any() else 0 for m in infos["action_mask"]])
            seen.append((observations, infos["agent"], rewards))
        return np.array([np.concatenate(row) for row in seen])

    first = batches(5)
    assert np.array_equal(first, batches(5))
    assert not np.array_equal(first, batches(6))
    env.reset()
    drawn = env.seeds
    env.reset()
    assert drawn != env.seeds and isinstance(drawn, int)


def test_a_refused_step_moves_no_world():
    env = ecosim.VectorEnvironment(3, ticks=50, seeds=[1, 2, 3], threads=2, **WORLD)
    _, infos = env.reset()
    good = [np.flatnonzero(m)[0] for m in infos["action_mask"]]
    offered = infos["action_mask"][1]
    bad = list(good)
    bad[1] = int(np.flatnonzero(offered == 0)[0])
    nan = np.zeros(3)
    nan[2] = np.nan
    for call, error, message in [
        (lambda: env.step(bad), ValueError, f"world 1: behaviour {bad[1]} is not one that agent"),
        (lambda: env.step(good[:2]), ValueError, "one per row of the batch, 3"),
        (lambda: env.step(np.array(good, float)), TypeError, "whole numbers"),
        (lambda: env.step(good, value=nan), ValueError, "value: world 2: nan"),
        (lambda: env.step(good, probabilities=np.full((3, 13), 2.0)), ValueError,
         "probabilities: world 0: 2.0 is not a probability"),
        (lambda: env.step(good, action_values=np.ones((3, 12))), ValueError, "shape \\(3, 13\\)"),
    ]:
        with pytest.raises(error, match=message):
            call()
    _, _, _, _, after = env.step(good)
    fresh = ecosim.VectorEnvironment(3, ticks=50, seeds=[1, 2, 3], threads=1, **WORLD)
    _, infos = fresh.reset()
    _, _, _, _, expected = fresh.step(good)
    for key in expected:
        assert np.array_equal(after[key], expected[key]), key
    # Its seeds run, a world leaves the batch; once none is left a step is refused.
    while not env.finished:
        _, _, _, _, infos = env.step([np.flatnonzero(m)[0] if m.any() else 0
                                      for m in infos["action_mask"]])
        assert len(infos["world"]) <= 3
    with pytest.raises(RuntimeError, match="every world has run all its seeds"):
        env.step([])
    env.close()
    with pytest.raises(RuntimeError, match="closed"):
        env.reset()


@pytest.mark.parametrize("make, error, message", [
    (lambda: ecosim.VectorEnvironment(0, ticks=10), ValueError, "num_worlds: '0'"),
    (lambda: ecosim.VectorEnvironment(2.0, ticks=10), TypeError, "num_worlds must be"),
    (lambda: ecosim.VectorEnvironment(2, ticks=-1), ValueError, "ticks: '-1'"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, threads=0), ValueError, "threads: '0'"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, seeds=[1]), ValueError, "1 seeds for 2 worlds"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, seeds=2**32), ValueError, "seeds: '4294967296'"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, seeds="12"), TypeError, "seeds must be"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, seeds=[1, 2, 1], records="."), ValueError,
     "a seed twice"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, records=__file__), FileExistsError, ""),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, label="q-learning"), ValueError,
     "an algorithm of ecosim's own"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, seed=3), TypeError, "seeds gives them"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, epsilno=0.1), TypeError, "epsilno"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, epsilon="x"), ValueError,
     "epsilon: 'x' is not a valid"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10, width=100), ValueError, "too small"),
    (lambda: ecosim.VectorEnvironment(2, ticks=10).step([3, 3]), RuntimeError, "reset\\(\\) first"),
])
def test_what_a_vector_environment_refuses(make, error, message):
    with pytest.raises(error, match=message):
        make()


def test_a_run_whose_folder_holds_a_run_already_is_refused_at_reset(tmp_path):
    (tmp_path / "mine_seed2").mkdir()
    ecosim.World("q-learning", seed=1, records=tmp_path / "mine_seed2").step(5).close()
    env = ecosim.VectorEnvironment(2, ticks=10, seeds=[1, 2], records=tmp_path, label="mine")
    with pytest.raises(ValueError, match="world 1: records: .*mine_seed2' holds a run already"):
        env.reset()
    with pytest.raises(RuntimeError, match="reset\\(\\) first"):
        env.step([3, 3])
    assert not (tmp_path / "mine_seed1").exists(), "no world started"
    shutil.rmtree(tmp_path / "mine_seed2")
    env.reset()
    assert env.records(1) == str(tmp_path / "mine_seed2" / "Program_Data")


def test_the_batches_are_the_same_on_any_number_of_threads():
    def batches(threads):
        env = ecosim.VectorEnvironment(16, ticks=30, seeds=40, threads=threads)
        observations, infos = env.reset()
        seen = []
        for _ in range(1000):  # several runs of every world
            actions = [choice(a, s, d, m) if m.any() else 0
                       for a, s, d, m in zip(infos["agent"], observations, infos["decision"],
                                             infos["action_mask"])]
            observations, rewards, terminations, truncations, infos = env.step(actions)
            seen.append(np.concatenate([observations, rewards, terminations, truncations,
                                        infos["agent"], infos["seed"]]))
        assert min(infos["run"]) >= 2
        return np.array(seen)

    alone = batches(1)
    for threads in (2, 8):
        assert np.array_equal(batches(threads), alone), threads


def test_the_runs_keep_their_manifests_and_collect_pools_them_with_an_environments(tmp_path):
    env = ecosim.VectorEnvironment(2, ticks=300, seeds=[1, 2, 3], records=tmp_path, label="mine")
    _, infos = env.reset()
    while not env.finished:
        _, _, _, _, infos = env.step(infos["action_mask"].argmax(axis=1))
    env.close()
    alone = ecosim.Environment(ticks=300, records=tmp_path, label="mine")
    alone.reset(seed=4)
    for _ in alone.agent_iter():
        _, _, terminated, truncated, info = alone.last()
        alone.step(None if terminated or truncated else info["actions"][0])
    alone.close()
    for seed in (1, 2, 3):
        manifest = json.loads((tmp_path / f"mine_seed{seed}" / "run.json").read_text())
        assert (manifest["label"], manifest["seed"], manifest["state"], manifest["tick"]) == \
            ("mine", seed, "ended", 300)
        assert manifest["command"][0] == "ecosim.VectorEnvironment"
    runs = ecosim.collect(tmp_path)["per_seed"]
    assert sorted(runs.seed) == [1, 2, 3, 4] and set(runs.algorithm) == {"mine"}
