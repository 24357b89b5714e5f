#!/usr/bin/python3
"""Decisions per second of ecosim.VectorEnvironment against a single ecosim.Environment.

Usage: /usr/bin/python3 bench/python-vector.py BUILD_DIR [--threads 1,2,4,8,15]
       [--worlds-per-thread W] [--decisions D] [--ticks N] [--repeats R]

One policy for all: epsilon-greedy (0.1) over a fixed random Q-table of the 17 states and 13
behaviours, the greedy choice and the random one among the behaviours the mask allows, in
NumPy, for a whole batch of rows at once. Measured in one run, each way R times (default
3), alternating, the best time kept (on a shared machine a run is only ever slowed by the
others):

- single: one Environment (standard world, no records), through agent_iter, the policy
  given one row at a time;
- vector, T threads: VectorEnvironment(W x T worlds, threads=T) (W default 32), the policy
  given each batch;

each for about D decisions (default 400,000) after a warm-up, the worlds' runs N ticks long
(default 20,000; a run that ends starts the next). It prints the decisions per second, and
for each T the ratio to T times the single Environment's rate and to T times the vector's
rate on one thread: the scaling efficiencies.
"""

import argparse
import os
import subprocess
import sys

RUN = r"""
import sys, time
import numpy as np
import ecosim

way, threads, worlds, decisions, ticks = sys.argv[1], *map(int, sys.argv[2:6])
generator = np.random.default_rng(1)
q = generator.random((ecosim.STATES, 13))

def policy(states, mask):
    values = np.where(mask == 1, q[states], -np.inf)
    greedy = values.argmax(axis=1)
    explore = generator.random(len(states)) < 0.1
    drawn = (generator.random(mask.shape) * mask).argmax(axis=1)  # uniform among the allowed
    return np.where(explore, drawn, greedy)

if way == "single":
    env = ecosim.Environment(ticks=ticks, records=None)
    env.reset(seed=1)
    def run(count):
        done = 0
        while done < count:
            for agent in env.agent_iter():
                observation, reward, terminated, truncated, info = env.last()
                if terminated or truncated:
                    env.step(None)
                    continue
                env.step(policy(np.array([observation]), info["action_mask"][None])[0])
                done += 1
                if done == count:
                    return done
            env.reset()
        return done
else:
    env = ecosim.VectorEnvironment(worlds, ticks=ticks, seeds=1, threads=threads)
    observations, infos = env.reset()
    def run(count):
        global observations, infos
        done = 0
        while done < count:
            observations, _, _, _, infos = env.step(policy(observations, infos["action_mask"]))
            done += len(observations)
        return done

run(decisions // 10)  # warm-up: the worlds past their start
start = time.perf_counter()
made = run(decisions)
print(time.perf_counter() - start, made)
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--threads", default="1,2,4,8,15")
    parser.add_argument("--worlds-per-thread", type=int, default=32)
    parser.add_argument("--decisions", type=int, default=400_000)
    parser.add_argument("--ticks", type=int, default=20_000)
    parser.add_argument("--repeats", type=int, default=3)
    arguments = parser.parse_args()
    env = dict(os.environ, PYTHONPATH=os.path.join(arguments.build, "python"))
    threads = [int(t) for t in arguments.threads.split(",")]
    ways = [("single", 1)] + [("vector", t) for t in threads]
    best = {}
    for _ in range(arguments.repeats):
        for way, t in ways:
            count = arguments.decisions // 4 if way == "single" else arguments.decisions
            out = subprocess.run(
                [sys.executable, "-c", RUN, way, str(t), str(arguments.worlds_per_thread * t),
                 str(count), str(arguments.ticks)],
                env=env, check=True, capture_output=True, text=True).stdout
            seconds, made = out.split()
            rate = int(made) / float(seconds)
            best[way, t] = max(best.get((way, t), 0.0), rate)
    load = os.getloadavg()[0]
    print(f"best of {arguments.repeats}, {arguments.worlds_per_thread} worlds per thread, "
          f"load average {load:.1f} at the end on {os.cpu_count()} processors")
    single = best["single", 1]
    one = best.get(("vector", 1))
    print(f"{'way':<20}{'decisions/s':>14}{'vs T x single':>15}{'vs T x 1 thread':>17}")
    print(f"{'single Environment':<20}{single:>14,.0f}")
    for way, t in ways[1:]:
        rate = best[way, t]
        against_one = f"{rate / (t * one):>17.0%}" if one else ""
        print(f"{'vector, ' + str(t) + ' threads':<20}{rate:>14,.0f}{rate / (t * single):>15.0%}"
              f"{against_one}")


if __name__ == "__main__":
    main()
