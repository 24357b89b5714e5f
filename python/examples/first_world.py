# python/examples/first_world.py: a world stepped from Python, its objects and one agent.
import ecosim

world = ecosim.World("q-learning", seed=42, records=None)
world.step(1000)
print(world, "episodes:", world.episode, world.environment)

objects = world.objects()
agents = objects[objects.kind == "agent"]
print(agents.groupby("role").size())

leader = agents[agents.role == "leader"].iloc[0]
report = world.agent(leader.id)
print(f"agent {report.id} leads swarm {report.swarm_number}, state {report.state},",
      f"doing {ecosim.BEHAVIOURS[report.behaviour]}")
print(report.actions)
