#!/usr/bin/python3
"""Decisions per second of an "external" world, given from Python.

Usage: /usr/bin/python3 bench/python-decisions.py BUILD_DIR [--ticks N] [--repeats R]

The standard world from seed 1, records on, runs N main ticks (default 20000) of the
external algorithm with a trivial policy (the first behaviour the state offers, no report),
R times (default 5), in three ways, alternating:

- agent_iter: ecosim.Environment's loop, last() and step(action) per decision;
- policy=: World.step(N, policy=f), the policy called by the world per decision;
- the built-in Q-learning world stepped by World.step(N), which decides inside the world:
  the cost of the same ticks without any call into Python.

It prints, for each, the best wall time (on a shared machine a run is only ever slowed by
the others), the ticks and the decisions per second, and the time per decision, world
included. The two external runs are the same run (the same decisions); the built-in world
is another (Q-learning is no trivial policy: its population, and so its ticks' cost,
differ), shown for the cost of ticks without any call into Python.
"""

import argparse
import os
import subprocess
import sys
import tempfile

RUN = """
import sys, time, ecosim
way, ticks, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
first = lambda agent, state, reward, info: info["actions"][0]
if way == "agent_iter":
    env = ecosim.Environment(ticks=ticks, records=folder)
    env.reset(seed=1)
    start = time.perf_counter()
    for agent in env.agent_iter():
        observation, reward, terminated, truncated, info = env.last()
        env.step(None if terminated or truncated else info["actions"][0])
    seconds = time.perf_counter() - start
    decisions = env.world.decisions
elif way == "policy":
    world = ecosim.World(ecosim.EXTERNAL, seed=1, records=folder)
    start = time.perf_counter()
    world.step(ticks, policy=first)
    seconds = time.perf_counter() - start
    decisions = world.decisions
else:
    world = ecosim.World("q-learning", seed=1, records=folder)
    start = time.perf_counter()
    world.step(ticks)
    seconds = time.perf_counter() - start
    decisions = 0
print(seconds, decisions)
"""

WAYS = ("agent_iter", "policy", "built-in")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--ticks", type=int, default=20000)
    parser.add_argument("--repeats", type=int, default=5)
    arguments = parser.parse_args()
    env = dict(os.environ, PYTHONPATH=os.path.join(arguments.build, "python"))
    best = {way: (float("inf"), 0) for way in WAYS}
    for _ in range(arguments.repeats):
        for way in WAYS:
            with tempfile.TemporaryDirectory() as folder:
                out = subprocess.run([sys.executable, "-c", RUN, way, str(arguments.ticks), folder],
                                     env=env, check=True, capture_output=True, text=True).stdout
            seconds, decisions = out.split()
            if float(seconds) < best[way][0]:
                best[way] = (float(seconds), int(decisions))
    print(f"{arguments.ticks} ticks, best of {arguments.repeats}")
    print(f"{'way':<12}{'seconds':>9}{'ticks/s':>9}{'decisions':>11}{'decisions/s':>13}"
          f"{'us/decision':>13}")
    for way in WAYS:
        seconds, decisions = best[way]
        rate = f"{decisions / seconds:,.0f}" if decisions else "-"
        each = f"{seconds / decisions * 1e6:.2f}" if decisions else "-"
        print(f"{way:<12}{seconds:>9.3f}{arguments.ticks / seconds:>9,.0f}{decisions:>11}"
              f"{rate:>13}{each:>13}")


if __name__ == "__main__":
    main()
