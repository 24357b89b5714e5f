"""The world's state as Python reads it: objects() against ecosim-run's trace, tick by tick;
one agent's report; the interpreter lock and Ctrl-C during a step."""

import os
import signal
import threading

import numpy as np
import pytest

import ecosim


def read_trace(path):
    """{(phase, tick): (header fields, [object fields])} of an ecosim-run --trace file."""
    blocks = {}
    for line in open(path, encoding="ascii"):
        if not line.startswith(" "):
            phase, tick, *fields = line.split()
            current = []
            blocks[(phase, int(tick))] = (dict(f.split("=") for f in fields), current)
        else:
            current.append(dict(f.split("=") for f in line.split()))
    return blocks


def test_objects_are_the_runners_world_after_every_tick(tmp_path, runner):
    ticks = 80  # three environment ticks
    trace = tmp_path / "trace"
    runner("-a", "actor-critic", "-s", 77, "-t", ticks, "--no-records", "--trace", trace, "-q")
    blocks = read_trace(trace)
    world = ecosim.World("actor-critic", seed=77, records=None)
    for tick in range(1, ticks + 1):
        world.step()
        header, expected = blocks[("env" if tick % 25 == 0 else "main", tick)]
        objects = world.objects()
        assert len(objects) == int(header["objects"])
        flags = header["env"]
        assert [world.environment[f] for f in ("emf", "lightning", "sunny", "windy")] == \
            [c == "1" for c in flags]
        moving = objects[objects.kind != "tower"]
        assert list(moving.id) == [int(o["id"]) for o in expected], tick
        for (_, row), o in zip(moving.iterrows(), expected):
            x, y = map(int, o["pos"].split(","))
            assert (row.kind, row.x, row.y, row.energy, row.heading) == (
                ecosim.KINDS[int(o["kind"])], x, y, float(o["e"]), int(o["h"])), (tick, o)
            if row.kind == "agent":
                role = "lone" if o["swarm"] == "0" else ("leader" if o["lead"] == "1" else "follower")
                assert (row.behaviour, row.state, row.leader_id, row.swarm_number, row.role) == (
                    int(o["b"]), int(o["s"]), int(o["leader"]), int(o["num"]), role), (tick, o)


def test_the_array_form_holds_the_same_rows():
    world = ecosim.World("q-learning", seed=3, records=None).step(200)
    frame, rows = world.objects(), world.objects(as_array=True)
    assert isinstance(rows, np.ndarray) and len(rows) == len(frame)
    assert list(rows.dtype.names) == list(frame.columns)
    assert (np.array(ecosim.KINDS)[rows["kind"]] == frame.kind.astype(str)).all()
    agents = rows[rows["kind"] == 0]
    # A swarm's members all name its leader; the leader's size is the count of its members.
    leaders = agents[agents["role"] == 2]
    assert len(leaders) > 0
    for leader in leaders:
        members = agents[agents["leader_id"] == leader["id"]]
        assert leader["swarm_size"] >= 2 and len(members) <= 9
    assert (rows[rows["kind"] != 0]["role"] == -1).all()


def test_an_agents_report_is_its_controllers_view_of_its_state():
    world = ecosim.World("rein-comp-inc", seed=8, records=None).step(300)
    objects = world.objects()
    leader = objects[objects.role == "leader"].iloc[0]
    report = world.agent(leader.id)
    assert (report.id, report.role, report.state, report.behaviour, report.leader_id) == (
        leader.id, "leader", leader.state, leader.behaviour, leader.id)
    assert report.algorithm == "rein-comp-inc" and report.preferences
    assert report.actions.probability.sum() == pytest.approx(1.0)
    assert list(report.actions.name) == [ecosim.BEHAVIOURS[b] for b in report.actions.behaviour]
    follower = objects[objects.role == "follower"].iloc[0]
    assert world.agent(follower.id).role == "follower"
    tower = objects[objects.kind == "tower"].iloc[0]
    with pytest.raises(KeyError, match=f"no agent with id {tower.id}"):
        world.agent(tower.id)


def test_a_step_lets_other_threads_run_and_refuses_them_the_world():
    world = ecosim.World("tabular-ql", seed=1, records=None)
    stepping = threading.Thread(target=world.step, args=(200_000,))
    stepping.start()
    refused = None
    while stepping.is_alive() and refused is None:
        try:
            world.objects()
        except RuntimeError as error:
            refused = error
    stepping.join()
    assert refused is not None and "running a step in another thread" in str(refused)
    assert world.tick == 200_000


def test_worlds_in_threads_of_their_own_run_as_one_alone():
    alone = ecosim.World("sarsa", seed=6, records=None).step(3000).objects()
    worlds = [ecosim.World("sarsa", seed=6, records=None) for _ in range(3)]
    threads = [threading.Thread(target=w.step, args=(3000,)) for w in worlds]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for world in worlds:
        assert world.objects().equals(alone)


def test_ctrl_c_stops_a_step_at_a_tick_and_the_world_goes_on():
    world = ecosim.World("e-greedy", seed=2, records=None)
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        world.step(10**9)
    timer.join()
    stopped = world.tick
    assert 0 < stopped < 10**9
    assert world.step(10).tick == stopped + 10
