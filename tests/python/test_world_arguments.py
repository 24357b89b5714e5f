"""Bad arguments: the runner's sentences as ValueError, wrong types as TypeError, and records
that cannot be written as a warning at the start and an OSError after a step; a table passed
over, a warning only."""

import os
import re
import warnings

import pytest

import ecosim

ALGORITHM_LIST_START = "one of e-greedy, mc-off-policy"


@pytest.mark.parametrize("arguments, message", [
    (dict(algorithm="nope"), "algorithm: unknown algorithm 'nope'; " + ALGORITHM_LIST_START),
    # A value that looks like an option is still a value.
    (dict(algorithm="--seed"), "algorithm: unknown algorithm '--seed'"),
    # The first number past the kinds: the built-in ones and the external one.
    (dict(algorithm=len(ecosim.ALGORITHMS) + 1),
     f"algorithm: unknown algorithm '{len(ecosim.ALGORITHMS) + 1}'"),
    (dict(seed=-1), "seed: '-1' is not a number in 0..4294967295"),
    (dict(seed=2**32), "seed: '4294967296' is not a number in 0..4294967295"),
    (dict(epsilon="abc"), "epsilon: 'abc' is not a valid floating point value"),
    (dict(discount=float("nan")), "discount: 'nan' is not a valid floating point value"),
    (dict(lambda_=float("inf")), "lambda_: 'inf' is not a valid floating point value"),
    (dict(width=-5), "width and height must be pixel counts, but are '-5' and '700'"),
    (dict(height=1.5), "width and height must be pixel counts, but are '1000' and '1.5'"),
    (dict(width=300), "The world is too small for its towers: it needs at least 376 x 522"),
    (dict(width=390, height=522, seed=3), "The towers cannot be placed in a world of 390 x 522"),
    (dict(scale=0), "scale: Value 0 not in range 1 to 1000"),
    (dict(records="/no/such/folder"), "records: '/no/such/folder' is not an existing folder"),
    (dict(record_kinds="swarm,bogus"), "record_kinds: 'swarm,bogus' is not a list of swarm, rms"),
])
def test_bad_values_get_the_runners_sentences(arguments, message):
    arguments = {"algorithm": "q-learning", "records": None, **arguments}
    with pytest.raises(ValueError) as raised:
        ecosim.World(**arguments)
    assert str(raised.value).startswith(message)


@pytest.mark.parametrize("arguments", [
    dict(epsilon=True), dict(seed=[1]), dict(kill_agents="no"), dict(generate_agents=1),
    dict(record_kinds=[1]),
])
def test_values_of_the_wrong_type_are_type_errors(arguments):
    with pytest.raises(TypeError):
        ecosim.World("q-learning", records=None, **arguments)


@pytest.mark.parametrize("n, error", [(-1, ValueError), (2**63, ValueError), (1.5, TypeError),
                                      (True, TypeError)])
def test_a_step_takes_a_whole_number_of_ticks(n, error):
    world = ecosim.World("sarsa", seed=1, records=None)
    with pytest.raises(error):
        world.step(n)
    assert world.tick == 0


def test_what_the_runner_warns_of_is_a_warning():
    with pytest.warns(RuntimeWarning, match="^alpha 1.5 is outside 0..1"):
        world = ecosim.World("q-learning", seed=1, alpha=1.5, records=None)
    assert world.parameters["alpha"] == 1.5


def test_numbers_may_be_given_as_the_runners_texts():
    world = ecosim.World("3", seed="7", epsilon="1e-3", alpha=1, records=None)
    assert (world.algorithm, world.seed) == ("q-learning", 7)
    assert world.parameters["epsilon"] == 0.001 and world.parameters["alpha"] == 1.0


def test_records_that_cannot_be_written_are_told(tmp_path):
    (tmp_path / "Program_Data").write_text("a file where the folder should be")
    with pytest.warns(RuntimeWarning, match="cannot write into .*; no records are kept"):
        world = ecosim.World("q-learning", seed=1, records=tmp_path)
    with pytest.raises(OSError, match="bytes of records could not be written into"):
        world.step(300)
    assert world.tick == 300
    world.step(0)  # nothing more was lost


def test_a_folder_that_another_world_writes_into_is_refused_until_it_closes(tmp_path):
    first = ecosim.World("q-learning", seed=1, records=tmp_path)
    with pytest.raises(ValueError, match="Another run is writing its records into"):
        ecosim.World("sarsa", seed=1, records=tmp_path)
    first.close()
    ecosim.World("sarsa", seed=1, records=tmp_path).close()


def test_seeds_left_out_never_repeat_by_accident():
    """Replicates made in a row, within one second, each get a seed of their own."""
    worlds = [ecosim.World("q-learning") for _ in range(3)]
    assert len({world.seed for world in worlds}) == 3
    env = ecosim.Environment(ticks=1, width=420, height=522)
    seeds = set()
    for _ in range(3):
        env.reset()
        seeds.add(env.world.seed)
    env.close()
    assert len(seeds) == 3


def test_a_huge_ethogram_table_is_a_warning_and_loses_nothing(tmp_path):
    world = ecosim.World("rein-comp-rs", seed=7, records=tmp_path)
    world.step(100)
    tables = list((tmp_path / "Program_Data").glob("Ethogram_*.txt"))
    assert tables
    for table in tables:
        os.truncate(table, 1 << 30)  # sparse: written by something else
    with warnings.catch_warnings(record=True) as told:
        warnings.simplefilter("always")
        world.step(100)  # no OSError: the records are whole
    said = [str(warning.message) for warning in told]
    assert any(re.fullmatch(r"[0-9]+ ethogram tables? (was|were) larger than 16 MiB \(written "
                            r"by something else\); .* and emptied", text) for text in said), said
    world.close()


def test_any_number_of_threads_runs_the_same_world(tmp_path):
    # A large enough world that its passes split among the threads.
    def run(threads, folder):
        folder.mkdir()
        with ecosim.World("rein-comp-rs", seed=5, scale=3, records=folder, threads=threads) as world:
            assert world.threads == threads
            world.step(40)
            world.threads = 1 if threads > 1 else 3  # between steps
            world.step(40)
            return world.objects()
    alone = run(1, tmp_path / "one")
    together = run(4, tmp_path / "four")
    assert alone.equals(together)
    for file in sorted((tmp_path / "one" / "Program_Data").iterdir()):
        assert file.read_bytes() == (tmp_path / "four" / "Program_Data" / file.name).read_bytes()


@pytest.mark.parametrize("threads, error", [(0, ValueError), (257, ValueError), (2.0, TypeError),
                                            (True, TypeError)])
def test_threads_are_a_whole_number_in_their_range(threads, error):
    with pytest.raises(error):
        ecosim.World("q-learning", seed=1, records=None, threads=threads)
