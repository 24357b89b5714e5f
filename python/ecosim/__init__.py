"""ecosim from Python: the world as an object, its state as arrays, its records as data.

    >>> import ecosim
    >>> world = ecosim.World("q-learning", seed=42, records=None).step(1000)
    >>> world.objects().head()

World starts a world as `ecosim-run` does and steps it; read_swarm_data, read_ethogram and
read_rms load the record files; collect gathers a sweep's runs into ecosim-run collect's
tables. The names of the codes: ALGORITHMS (0..11), BEHAVIOURS (0 none, 1..12), KINDS and
ROLES (of World.objects()).
"""

from ._collect import collect
from ._ecosim import ALGORITHMS, BEHAVIOURS, COMMIT, VERSION as __version__
from ._records import RecordFileError, read_ethogram, read_rms, read_swarm_data
from ._world import KINDS, ROLES, AgentReport, World

__all__ = [
    "ALGORITHMS", "BEHAVIOURS", "KINDS", "ROLES", "AgentReport", "RecordFileError", "World",
    "collect", "read_ethogram", "read_rms", "read_swarm_data",
]
