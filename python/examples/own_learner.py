# python/examples/own_learner.py: a tabular Q-learner of your own in the swarm leaders' place,
# trained through ecosim.Environment, against the built-in Q-learning from the same seeds.
import sys
import tempfile

import matplotlib
import numpy as np
import pandas as pd

import ecosim

matplotlib.use("Agg")  # draws into a file, no display needed
import matplotlib.pyplot as plt  # noqa: E402

TICKS, SEEDS = 20000, (1, 2, 3)
ALPHA, GAMMA, EPSILON = 0.1, 0.1, 0.1  # the built-in one's defaults


def train(env, seed):
    """One run of one Q-table, Q[state, behaviour], shared by every leader."""
    q = np.zeros((ecosim.STATES, len(ecosim.BEHAVIOURS)))
    random = np.random.default_rng(seed)
    env.reset(seed=seed)
    for agent in env.agent_iter():
        state, reward, terminated, truncated, info = env.last()
        if terminated or truncated:
            env.step(None)
            continue
        actions = np.array(info["actions"])
        # The reward is that of the agent's previous behaviour, in its previous state.
        s, a = info["previous_state"], info["previous_behaviour"]
        q[s, a] += ALPHA * (reward + GAMMA * q[state, actions].max() - q[s, a])
        greedy = actions[np.argmax(q[state, actions])]
        others = actions[actions != greedy]
        action = greedy if random.random() >= EPSILON else random.choice(others)
        # For the records: the greedy value sum, the chances and the values it chose by.
        chances = np.where(actions == greedy, 1 - EPSILON, EPSILON / len(others))
        env.step(action, {"value": q.max(axis=1).sum(), "probabilities": chances,
                          "action_values": q[state, actions]})


def curve(folder):
    """A run's learning curve: the mean over its swarms of their n-th mean reward."""
    return ecosim.read_swarm_data(folder).groupby("episode").mean_reward.mean()


curves = {"Q-learner in Python": [], "built-in q-learning": []}
for seed in SEEDS:
    with tempfile.TemporaryDirectory() as folder:
        env = ecosim.Environment(ticks=TICKS, records=folder)
        train(env, seed)
        env.close()  # each reset's run has a folder of its own
        curves["Q-learner in Python"].append(curve(f"{folder}/external_seed{seed}"))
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
