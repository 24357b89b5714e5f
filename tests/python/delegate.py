"""A policy for an "external" world that decides exactly as a built-in algorithm would."""

import ecosim


class Delegate:
    """Decides with a built-in algorithm (an ecosim.Controller drawing from the world's
    generator) and reports its values and probabilities, as the built-in world's leaders do.

    A follower takes its leader's learning state, and a leader's own goes on learning, so an
    agent may hold a learning state made many ticks ago: one controller is kept per learning
    state, by the number of the decision that made it (info["learning_state"]). The reward
    an update gets is the agent's reward of its previous decision, as in the built-in world.
    """

    def __init__(self, world, algorithm):
        self.world = world
        self.states = {0: ecosim.Controller(world, algorithm)}
        self.last_reward = {}

    def __call__(self, agent, state, reward, info):
        controller = self.states[info["learning_state"]].copy()
        if info["episode_ended"]:
            controller.end_episode()
        action = controller.select(state)
        # The ethogram rows show the controller as it chose, before it learns.
        report = {"probabilities": controller.probabilities(state),
                  "action_values": controller.values(state)}
        controller.update(info["previous_state"], info["previous_behaviour"],
                          self.last_reward.get(agent, 0.0), state, action)
        self.last_reward[agent] = info["reward"]  # the world's, the first decision's too
        report["value"] = controller.summary()  # what the next episode end records
        self.states[info["decision"]] = controller
        if len(self.states) > 500:  # only the states that agents still hold are needed
            held = self.world.learning_states() | {0, info["decision"]}  # 0: new agents
            self.states = {n: c for n, c in self.states.items() if n in held}
        return action, report
