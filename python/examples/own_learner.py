# python/examples/own_learner.py: a tabular Q-learner of your own in the swarm leaders' place,
# trained through ecosim.Environment in a study folder beside a sweep of the built-in
# Q-learning from the same seeds, and collected with it.
import sys

import numpy as np

import ecosim

TICKS, SEEDS = 20000, (1, 2, 3)  # the sweep's: --ticks 20000, -s 1-3
ALPHA, GAMMA, EPSILON = 0.1, 0.1, 0.1  # the built-in one's defaults


def train(env, seed):
    """One run of one Q-table, Q[state, behaviour], shared by every leader."""
    q = np.zeros((ecosim.STATES, len(ecosim.BEHAVIOURS)))
    random = np.random.default_rng(seed)
    env.reset(seed=seed)  # its run goes into STUDY/python-q_seedSEED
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


study = sys.argv[1]
env = ecosim.Environment(ticks=TICKS, records=study, label="python-q")
for seed in SEEDS:
    train(env, seed)
env.close()

# The sweep's runs and these, pooled: one point per learner, its replicates the seeds.
summary = ecosim.collect(study)["summary"]
for _, point in summary.iterrows():
    print(f"{point.algorithm}: {point.seeds} seeds, final mean reward "
          f"{point.final_mean_reward_mean:.3f} ± {point.final_mean_reward_ci95:.3f}")
