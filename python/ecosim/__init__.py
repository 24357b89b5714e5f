"""ecosim from Python: the world as an object, its state as arrays, its records as data.

    >>> import ecosim
    >>> world = ecosim.World("q-learning", seed=42, records=None).step(1000)
    >>> world.objects().head()

World starts a world as `ecosim-run` does and steps it; read_swarm_data, read_ethogram and
read_rms load the record files; collect gathers a sweep's runs into ecosim-run collect's
tables. A learner of your own decides for the swarm leaders of an "external" world: through
Environment (PettingZoo's agent-by-agent API) or World.step(n, policy=f); Controller is a
built-in algorithm driven from Python. The names of the codes: ALGORITHMS (0..11; EXTERNAL
is 12), BEHAVIOURS (0 none, 1..12), KINDS and ROLES (of World.objects()), PERCEPTION (the
fields of an observation's perception vector); STATES is 17.
"""

from ._collect import collect
from ._ecosim import (ALGORITHMS, BEHAVIOURS, COMMIT, EXTERNAL, PERCEPTION, STATES, Controller,
                      VERSION as __version__)
from ._environment import PETTINGZOO, Environment
from ._records import RecordFileError, read_ethogram, read_rms, read_swarm_data
from ._spaces import GYMNASIUM
from ._vector import VectorEnvironment
from ._world import KINDS, ROLES, AgentReport, World

__all__ = [
    "ALGORITHMS", "BEHAVIOURS", "EXTERNAL", "GYMNASIUM", "KINDS", "PERCEPTION", "PETTINGZOO",
    "ROLES", "STATES", "AgentReport", "Controller", "Environment", "RecordFileError",
    "VectorEnvironment", "World",
    "collect", "read_ethogram", "read_rms", "read_swarm_data",
]
