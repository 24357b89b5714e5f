"""The record readers on a run's real files and on damaged ones, and collect against them."""

import json
import math
import os
import shutil

import pandas as pd
import pytest

import ecosim

ETHOGRAM_ROW = b"12 5 1 0.016667 0.000000 0.500000 0\r\n"


@pytest.fixture(scope="module")
def run_folder(tmp_path_factory):
    """A run's folder: its Program_Data holds all three kinds of file."""
    folder = tmp_path_factory.mktemp("run")
    ecosim.World("q-learning", seed=11, records=folder).step(1500)
    return folder


def lines_of(path):
    return path.read_bytes().decode().splitlines()


def test_swarm_data_and_rms_read_every_line_of_every_swarm(run_folder):
    swarms = ecosim.read_swarm_data(run_folder)
    rms = ecosim.read_rms(run_folder / "Program_Data")
    files = sorted((run_folder / "Program_Data").glob("SwarmData_*.txt"),
                   key=lambda p: int(p.stem.split("_")[1]))
    assert len(files) > 1
    assert list(swarms.columns) == ["swarm", "episode", "summary", "mean_reward"]
    assert list(rms.columns) == ["swarm", "episode", "rms"]
    assert sorted(swarms.swarm.unique()) == [int(p.stem.split("_")[1]) for p in files]
    for path in files:
        number = int(path.stem.split("_")[1])
        lines = lines_of(path)
        ours = swarms[swarms.swarm == number]
        assert list(ours.episode) == list(range(1, len(lines) + 1))
        assert [f"{s:g} {m:g}" for s, m in zip(ours.summary, ours.mean_reward)] == lines
    one = ecosim.read_rms(files[0].with_name(files[0].name.replace("SwarmData", "RMS")))
    assert len(one) == len(rms[rms.swarm == one.swarm.iat[0]])


def test_an_ethogram_reads_as_its_blocks(run_folder):
    path = next((run_folder / "Program_Data").glob("Ethogram_*.txt"))
    ethogram = ecosim.read_ethogram(path)
    assert list(ethogram.columns) == ["swarm", "block", "state", "condition", "behaviour",
                                      "probability", "value", "reward", "taken"]
    assert len(ethogram) == len(lines_of(path))
    blocks = ethogram.groupby("block")
    # A block is one learning tick: its state's 7 or 8 actions, one state, one taken.
    assert set(blocks.size()) <= {7, 8}
    assert (blocks.state.nunique() == 1).all() and (blocks.taken.sum() <= 1).all()
    assert ethogram.block.iat[-1] == blocks.ngroups


def test_collect_gives_the_runners_tables_of_the_same_records(tmp_path, runner):
    runner("sweep", "-a", "q-learning,actor-critic", "-s", "1-2", "-o", tmp_path / "sweep",
           "-j", 2, "--", "--ticks", 400)
    tables = ecosim.collect(tmp_path / "sweep", into=tmp_path / "tables")
    assert {"episodes", "summary", "curves"} <= tables.keys()
    assert (tmp_path / "tables" / "episodes.csv").exists()
    episodes = tables["episodes"]
    assert sum(": cd " in line for line in episodes.attrs["header"]) == 4  # each run's command
    assert set(episodes.algorithm) == {"q-learning", "actor-critic"}
    run = episodes.run.iat[0]
    records = episodes[episodes.run == run]  # a row per leader record, in tick order
    swarms = ecosim.read_swarm_data(tmp_path / "sweep" / run)
    rms = ecosim.read_rms(tmp_path / "sweep" / run)
    assert sorted(records.swarm.unique()) == sorted(swarms.swarm.unique())
    for swarm, ours in records.groupby("swarm"):
        lines = swarms[swarms.swarm == swarm]
        assert list(ours.summary) == pytest.approx(list(lines.summary), rel=1e-5)
        assert list(ours.mean_reward) == pytest.approx(list(lines.mean_reward), rel=1e-5)
        assert list(ours.rms) == pytest.approx(list(rms[rms.swarm == swarm].rms), rel=1e-5)


def test_collect_tells_what_it_left_out_and_refuses_nothing_to_collect(tmp_path, runner):
    (tmp_path / "sweep" / "unfinished" / "Program_Data").mkdir(parents=True)
    with pytest.raises(ValueError, match="no finished run with records in"):
        ecosim.collect(tmp_path / "sweep")
    runner("sweep", "-a", "sarsa", "-s", 1, "-o", tmp_path / "sweep", "--", "--ticks", 100)
    with pytest.warns(RuntimeWarning, match="left out unfinished: not finished"):
        tables = ecosim.collect(tmp_path / "sweep")
    assert len(tables["summary"]) == 1
    with pytest.raises(ValueError, match="folder: '.*' .*is not a folder"):
        ecosim.collect(tmp_path / "nothing")
    with pytest.raises(ValueError, match="against: 'weeks' is neither ticks nor episodes"):
        ecosim.collect(tmp_path / "sweep", against="weeks")


def test_empty_files_nan_and_infinity_are_records(tmp_path):
    (tmp_path / "Ethogram_3.txt").write_bytes(b"")
    (tmp_path / "SwarmData_3.txt").write_bytes(b"nan -inf\r\n-nan 1e-05\r\n")
    empty = ecosim.read_ethogram(tmp_path / "Ethogram_3.txt")
    assert empty.empty and "behaviour" in empty.columns
    swarms = ecosim.read_swarm_data(tmp_path)
    assert math.isnan(swarms.summary.iat[0]) and swarms.mean_reward.iat[0] == -math.inf
    assert list(swarms.swarm) == [3, 3] and swarms.mean_reward.iat[1] == 1e-05
    renamed = tmp_path / "kept.txt"
    renamed.write_bytes(ETHOGRAM_ROW)
    assert ecosim.read_ethogram(renamed).swarm.isna().all()


@pytest.mark.parametrize("reader, content, line, problem", [
    (ecosim.read_swarm_data, b"0.5 0.25\r\n0.5\r\n", 2,
     "expected 2 fields separated by single spaces, found 1 field"),
    (ecosim.read_swarm_data, b"0.5 0.25\r\n\r\n0.1 0.2\r\n", 2, "found an empty line"),
    (ecosim.read_swarm_data, b"0.5  0.25\r\n", 1, "found 3 fields"),
    (ecosim.read_swarm_data, b"0.5 abc\r\n", 1, "mean_reward is not a number: 'abc'"),
    (ecosim.read_swarm_data, b"0.5 0.25 1\r\n", 1, "found 3 fields"),
    (ecosim.read_swarm_data, b"\x00\xff\xfe\r\n", 1, "found 1 field"),
    (ecosim.read_rms, b"0.1\r\n0.2 0.3\r\n", 2, "expected 1 field separated"),
    # A NUL byte in a field is refused as a stray letter is, not read as its end.
    (ecosim.read_swarm_data, b"0.5 0.25\r\n0.1\x008571 0.2\r\n", 2,
     "summary is not a number: '0.1\\08571'"),
    (ecosim.read_rms, b"0.1\x00\r\n", 1, "rms is not a number: '0.1\\0'"),
    (ecosim.read_ethogram, b"12 5 1 0.016667 0.000000 0.500000 0\x00\r\n", 1,
     "taken is not a whole number"),
    (ecosim.read_ethogram, ETHOGRAM_ROW * 3 + b"12 5 1 0.016667 0.0000", 4, "found 5 fields"),
    (ecosim.read_ethogram, ETHOGRAM_ROW + b"12 5 2.5 0.016667 0.000000 0.500000 0\r\n", 2,
     "behaviour is not a whole number: '2.5'"),
    (ecosim.read_ethogram, ETHOGRAM_ROW + b"17 5 1 0.016667 0.000000 0.500000 0\r\n", 2,
     "state 17 is not one of 0, 1"),
    (ecosim.read_ethogram, b"12 4 1 0.016667 0.000000 0.500000 0\r\n", 1,
     "condition 4 is not one of 0, 1, 2, 3, 5"),
    (ecosim.read_ethogram, b"12 5 13 0.016667 0.000000 0.500000 0\r\n", 1, "behaviour 13"),
    (ecosim.read_ethogram, ETHOGRAM_ROW * 2 + b"12 5 1 0.016667 0.000000 0.500000 2\r\n", 3,
     "taken 2 is not one of 0, 1"),
])
def test_a_damaged_file_is_refused_at_its_first_bad_line(tmp_path, reader, content, line, problem):
    path = tmp_path / "Record_1.txt"
    path.write_bytes(content)
    with pytest.raises(ecosim.RecordFileError) as raised:
        reader(path)
    assert raised.value.line == line
    assert str(raised.value).startswith(f"{path}, line {line}: ")
    assert problem in str(raised.value)


def test_a_fifo_is_refused_not_read_for_ever(tmp_path):
    os.mkfifo(tmp_path / "RMS_1.txt")
    with pytest.raises(ecosim.RecordFileError, match="is not a regular file"):
        ecosim.read_rms(tmp_path / "RMS_1.txt")


def test_a_missing_file_is_named():
    with pytest.raises(FileNotFoundError, match="no record file or folder 'nowhere.txt'"):
        ecosim.read_rms("nowhere.txt")


def test_a_learner_of_your_own_is_collected_with_a_built_in_sweep(tmp_path, runner):
    """Each reset's run has a folder and a manifest of its own in the study folder, under the
    label, and collect pools them with the sweep's runs there and a World's."""
    study = tmp_path / "study"
    runner("sweep", "-a", "q-learning", "-s", "1,2", "-q", "-o", study, "--", "--ticks", 300)
    env = ecosim.Environment(ticks=300, records=study, label="mine", width=1000, height=700)
    for seed in (1, 2):
        env.reset(seed=seed)
        for agent in env.agent_iter():
            observation, reward, terminated, truncated, info = env.last()
            env.step(None if terminated or truncated else info["actions"][0])
    env.close()
    (study / "theirs").mkdir()
    with ecosim.World("sarsa", seed=3, records=study / "theirs", label="other-sarsa") as world:
        world.step(300)
    manifest = json.loads((study / "mine_seed2" / "run.json").read_text())
    assert manifest["label"] == "mine" and manifest["algorithm"] == "external"
    assert (manifest["state"], manifest["tick"], manifest["ticks"]) == ("ended", 300, 300)
    summary = ecosim.collect(study)["summary"]
    assert dict(zip(summary.algorithm, summary.seeds)) == {"q-learning": 2, "mine": 2,
                                                           "other-sarsa": 1}
    # A reset into a folder that holds a run already is refused; the run there stays.
    before = (study / "mine_seed1" / "run.json").read_bytes()
    with pytest.raises(ValueError, match="mine_seed1' holds a run already"):
        env.reset(seed=1)
    assert (study / "mine_seed1" / "run.json").read_bytes() == before
    for label, message in [("q-learning", "an algorithm of ecosim's own"), ("a/b", "is not a name"),
                           ("", "is not a name")]:
        with pytest.raises(ValueError, match=message):
            ecosim.Environment(ticks=10, label=label)


def test_collect_of_a_sweep_stopped_part_way_needs_partial(tmp_path, runner):
    runner("sweep", "-a", "q-learning,sarsa", "-s", 1, "-q", "-o", tmp_path, "--", "--ticks", 100)
    shutil.rmtree(tmp_path / "sarsa_eps0.1_alpha0.1_discount0.1_seed1")
    with pytest.raises(ValueError, match="1 of the 2 runs planned .* sarsa_eps0.1"):
        ecosim.collect(tmp_path)
    with pytest.warns(RuntimeWarning, match="--partial: 1 of the 2 runs planned"):
        assert len(ecosim.collect(tmp_path, partial=True)["summary"]) == 1
