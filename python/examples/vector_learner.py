# python/examples/vector_learner.py: a batched tabular Q-learner in NumPy, one Q-table trained
# in 16 worlds at once through ecosim.VectorEnvironment, against the built-in Q-learning.
import sys
import tempfile

import matplotlib
import numpy as np
import pandas as pd

import ecosim

matplotlib.use("Agg")  # draws into a file, no display needed
import matplotlib.pyplot as plt  # noqa: E402

TICKS, SEEDS = 5000, range(1, 17)
ALPHA, GAMMA, EPSILON = 0.1, 0.1, 0.1  # the built-in one's defaults


def train(env, seed):
    """One Q-table, Q[state, behaviour], shared by the leaders of every world, updated and
    asked for a whole batch of decisions at once."""
    q = np.zeros((ecosim.STATES, len(ecosim.BEHAVIOURS)))
    random = np.random.default_rng(seed)
    states, infos = env.reset()
    rewards = infos["reward"]
    while not env.finished:
        mask = infos["action_mask"] == 1  # no behaviour for a done agent's row
        deciding = mask.any(axis=1)
        allowed = np.where(mask, q[states], -np.inf)
        # The reward is that of the agent's previous behaviour, in its previous state.
        s, a = infos["previous_state"][deciding], infos["previous_behaviour"][deciding]
        target = rewards[deciding] + GAMMA * allowed[deciding].max(axis=1)
        np.add.at(q, (s, a), ALPHA * (target - q[s, a]))
        # Epsilon-greedy: the greedy behaviour, or one of the others drawn uniformly.
        greedy = np.where(mask, q[states], -np.inf).argmax(axis=1)
        others = mask.copy()
        others[np.arange(len(states)), greedy] = False
        drawn = np.where(others, random.random(mask.shape), -1).argmax(axis=1)
        explore = (random.random(len(states)) < EPSILON) & others.any(axis=1)
        actions = np.where(explore, drawn, greedy)
        # For the records: the greedy value sum, the chances and the values it chose by.
        chances = np.where(others, EPSILON / np.maximum(others.sum(axis=1, keepdims=True), 1), 0.0)
        chances[np.arange(len(states)), greedy] = np.where(others.any(axis=1), 1 - EPSILON, 1.0)
        states, rewards, _, _, infos = env.step(
            actions, value=np.full(len(states), q.max(axis=1).sum()), probabilities=chances,
            action_values=q[states])


def curve(folder):
    """A run's learning curve: the mean over its swarms of their n-th mean reward."""
    return ecosim.read_swarm_data(folder).groupby("episode").mean_reward.mean()


curves = {"batched Q-learner in NumPy": [], "built-in q-learning": []}
with tempfile.TemporaryDirectory() as folder:
    # World i runs seed i + 1; each run keeps its records in FOLDER/external_seed<seed>.
    with ecosim.VectorEnvironment(len(SEEDS), ticks=TICKS, seeds=SEEDS, records=folder) as env:
        train(env, seed=1)
    for seed in SEEDS:
        curves["batched Q-learner in NumPy"].append(curve(f"{folder}/external_seed{seed}"))
for seed in SEEDS:
    with tempfile.TemporaryDirectory() as folder:
        ecosim.World("q-learning", seed=seed, records=folder).step(TICKS).close()
        curves["built-in q-learning"].append(curve(folder))

figure, axes = plt.subplots(figsize=(7, 4))
for name, runs in curves.items():
    seeds = pd.concat(runs, axis=1).dropna()  # the episodes every seed reached
    axes.plot(seeds.index, seeds.mean(axis=1), label=name)
    print(f"{name}: {len(seeds)} episodes, last mean reward {seeds.iloc[-1].mean():.3f}")
axes.set_xlabel("episode of the swarm")
axes.set_ylabel("mean reward, mean over swarms and seeds")
axes.legend()
figure.savefig(sys.argv[1], dpi=100)
