# python/examples/learning_curves.py: two algorithms' mean reward per episode, over seeds.
import sys
import tempfile

import matplotlib
import pandas as pd

import ecosim

matplotlib.use("Agg")  # draws into a file, no display needed
import matplotlib.pyplot as plt  # noqa: E402

picture = sys.argv[1]
figure, axes = plt.subplots(figsize=(7, 4))
for algorithm in ("q-learning", "actor-critic"):
    curves = []
    for seed in (1, 2, 3):
        with tempfile.TemporaryDirectory() as folder:
            ecosim.World(algorithm, seed=seed, records=folder).step(3000)
            swarms = ecosim.read_swarm_data(folder)
        # A seed's curve: the mean over its swarms of their n-th record.
        curves.append(swarms.groupby("episode").mean_reward.mean())
    seeds = pd.concat(curves, axis=1).dropna()  # the episodes every seed reached
    axes.plot(seeds.index, seeds.mean(axis=1), label=algorithm)
    print(f"{algorithm}: {len(seeds)} episodes reached by every seed")
axes.set_xlabel("episode of the swarm")
axes.set_ylabel("mean reward, mean over swarms and seeds")
axes.legend()
figure.savefig(picture, dpi=100)
