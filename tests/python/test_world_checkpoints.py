"""A world saved from Python and loaded again goes on exactly as the world never saved: the
same records, the same state; ecosim-run resumes it too. What cannot be saved or loaded is
refused with its reason."""

import gc
import os

import pytest

import ecosim
from conftest import folder_contents


def records(folder):
    """The record files and the run's tables, but the table of resumptions only a resumed
    run has."""
    return {name: data for name, data in folder_contents(folder).items()
            if name.startswith(("Program_Data/", "Run_Tables/"))
            and not name.endswith("resumptions.csv")}


def choose(agent, observation, reward, info):
    """A policy that keeps nothing of its own, so that a loaded world asks it the same."""
    allowed = [code for code, allowed in enumerate(info["action_mask"]) if allowed]
    return allowed[(agent * 7 + observation + info["decision"]) % len(allowed)]


def stepped(world, n, algorithm, told=None):
    """n ticks; for the external kind, what each decision was told goes into told."""
    if algorithm != ecosim.EXTERNAL:
        return world.step(n)

    def policy(agent, observation, reward, info):
        if told is not None:
            told.append((world.tick, agent, observation, reward,
                         repr({key: list(value) if hasattr(value, "__len__") else value
                               for key, value in sorted(info.items())})))
        return choose(agent, observation, reward, info)

    return world.step(n, policy=policy)


# A classic algorithm, a table-steered one (its ethogram tables are kept in the checkpoint),
# and the external kind (its reports are).
@pytest.mark.parametrize("algorithm", ["q-learning", "rein-comp-rs", ecosim.EXTERNAL])
def test_a_world_saved_and_loaded_mid_run_goes_on_as_if_never_saved(tmp_path, algorithm):
    straight, saved = tmp_path / "straight", tmp_path / "saved"
    straight.mkdir()
    saved.mkdir()
    told_straight, told_loaded = [], []
    with ecosim.World(algorithm, seed=77, records=straight) as world:
        stepped(world, 333, algorithm)
        stepped(world, 307, algorithm, told_straight)
        expected = world.objects()
    checkpoint = saved / "world.ecosim"
    with ecosim.World(algorithm, seed=77, records=saved) as world:
        stepped(world, 333, algorithm).save(checkpoint)
        stepped(world, 150, algorithm)  # lost: the load cuts the records back
    # The run went on past its checkpoint and ended: in place only when told to discard.
    with pytest.raises(ValueError, match="ended at main tick 483; going on in place would "
                                         "discard"):
        ecosim.World.load(checkpoint, records=saved)
    with pytest.warns(RuntimeWarning, match="discarded [0-9]+ bytes of records and tables "
                                            "written after main tick 333"):
        world = ecosim.World.load(checkpoint, records=saved, discard_later_records=True)
    with world:
        assert world.tick == 333 and world.algorithm == algorithm and world.seed == 77
        stepped(world, 307, algorithm, told_loaded)
        assert world.objects().equals(expected)
    # A policy is told after the load what it would have been told: rewards, the previous
    # behaviour and whose it was, the leader it learned from.
    assert told_loaded == told_straight
    assert records(straight) and records(saved) == records(straight)


def test_a_branch_goes_on_in_a_new_folder_as_the_runners_branch_does(tmp_path, runner):
    original, branch, theirs = tmp_path / "original", tmp_path / "branch", tmp_path / "theirs"
    for folder in (original, branch, theirs):
        folder.mkdir()
    checkpoint = tmp_path / "world.ecosim"
    with ecosim.World("sarsa", seed=3, records=original) as world:
        world.step(260).save(checkpoint)
    before = folder_contents(original)
    with ecosim.World.load(checkpoint, records=branch, generate_agents=False) as world:
        assert world.records == str(branch / "Program_Data")
        world.step(100)
    assert folder_contents(original) == before
    # ecosim-run goes on from a world saved in Python, with the same switch changed.
    runner("--resume", checkpoint, "--ticks", 360, "--data-dir", theirs, "--no-generate-agents",
           "--quiet")
    assert records(branch) == records(theirs)


def test_what_cannot_be_saved_or_loaded_is_refused(tmp_path):
    checkpoint = tmp_path / "world.ecosim"
    world = ecosim.World(ecosim.EXTERNAL, seed=5, records=tmp_path)

    def fail(*_):
        raise KeyError("no")

    with pytest.raises(KeyError):
        world.step(1, policy=fail)
    with pytest.raises(RuntimeError, match="pending decision"):
        world.save(checkpoint)
    assert not checkpoint.exists()
    world.step(1, policy=choose).save(checkpoint)
    with pytest.raises(OSError, match="cannot write the checkpoint"):
        world.save(tmp_path / "no such folder" / "world.ecosim")
    # Never over a device, nor over the world's own records, tables or manifest.
    for path, said in [("/dev/null", "which is a device"),
                       (tmp_path / "Program_Data" / "kept.ecosim", "into the run's data folder"),
                       (tmp_path / "Run_Tables" / "population.csv", "into the run's tables' folder"),
                       (tmp_path / "run.json", "would replace the run's manifest")]:
        with pytest.raises(OSError, match=said):
            world.save(path)
    # The world that saved it still holds its folder.
    with pytest.raises(ValueError, match="Another run is writing"):
        ecosim.World.load(checkpoint, records=tmp_path)
    world.close()
    with pytest.raises(RuntimeError, match="closed"):
        world.save(checkpoint)

    whole = checkpoint.read_bytes()
    cut = tmp_path / "cut.ecosim"
    cut.write_bytes(whole[: len(whole) // 2])
    with pytest.raises(ValueError, match="cut short"):
        ecosim.World.load(cut)
    with pytest.raises(ValueError, match="cannot read"):
        ecosim.World.load(tmp_path / "none.ecosim")
    with pytest.raises(TypeError, match="True or False"):
        ecosim.World.load(checkpoint, kill_agents="no")
    with ecosim.World.load(checkpoint) as loaded:
        assert loaded.tick == 1


@pytest.mark.parametrize("records", [None, False])
def test_a_world_loaded_without_records_changes_no_folder(tmp_path, records):
    """Loaded only to be looked at or run on, a world goes on in a folder of its own that
    is gone once it is closed; the folder it was saved from stays as it was."""
    checkpoint = tmp_path / "world.ecosim"
    with ecosim.World("rein-comp-rs", seed=12, records=tmp_path) as world:
        world.step(200).save(checkpoint)
        world.step(300)  # the run goes on past its checkpoint, and ends
    before = folder_contents(tmp_path)
    with ecosim.World.load(checkpoint, records=records) as loaded:
        private = loaded.records
        assert not private.startswith(str(tmp_path))
        loaded.step(400)
        again = ecosim.World.load(checkpoint, records=records)  # a second look at once
        again.close()
    assert folder_contents(tmp_path) == before
    assert not os.path.exists(private)
    # A world left unclosed leaves nothing behind once it goes.
    forgotten = ecosim.World.load(checkpoint)
    private = forgotten.records
    del forgotten
    gc.collect()
    assert not os.path.exists(private)
    with pytest.raises(TypeError, match="records must be a folder"):
        ecosim.World.load(checkpoint, records=True)
