"""A checkpoint whose values were changed and whose checksums were made right again (the
format is documented, and anyone can) is refused by World.load with a ValueError that names
the value; nothing crashes, and the checkpoint's folder is left as it was."""

import ctypes
import struct

import pytest

import ecosim
from conftest import folder_contents

SEED = 2024
# The run's five parameters, in the order a checkpoint keeps them.
ALPHA, EPSILON, DISCOUNT, LAMBDA, BETA = 0.1, 0.1, 0.1, 0.9, 0.1

_xxhash = ctypes.CDLL("libxxhash.so.0")
_xxhash.XXH64.restype = ctypes.c_uint64
_xxhash.XXH64.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint64]


def xxh64(data):
    return _xxhash.XXH64(bytes(data), len(data), 0)


def body_at(data):
    """Where the world begins: after the fixed part (28 bytes: magic, version, layout, the
    header's size), the header's fields and their hash."""
    return 28 + struct.unpack_from("<Q", data, 20)[0] + 8


def resealed(data):
    """The world's size and hash (the header's last two fields) and the header's hash made
    right again."""
    data = bytearray(data)
    start = body_at(data)
    struct.pack_into("<QQ", data, start - 24, len(data) - start, xxh64(data[start:]))
    struct.pack_into("<Q", data, start - 8, xxh64(data[: start - 8]))
    return bytes(data)


def run_tables_algorithm(data, value):
    """The run tables' statement of the run names the algorithm just before its five
    parameters and its seed."""
    at = data.index(struct.pack("<5dI", ALPHA, EPSILON, DISCOUNT, LAMBDA, BETA, SEED), body_at(data))
    return data[: at - 1] + bytes([value]) + data[at:]


def far_position(data, x, y):
    """The first place that holds the agent's position (the agent itself, or another object's
    sight of it) moved far outside the world."""
    at = data.index(struct.pack("<ii", x, y), body_at(data))
    return data[:at] + struct.pack("<i", -2147483213) + data[at + 4:]


@pytest.mark.parametrize("forge, message", [
    (lambda data, agent: run_tables_algorithm(data, 0xFF),
     "the algorithm 255 of its run tables is none this build knows"),
    (lambda data, agent: far_position(data, int(agent["x"]), int(agent["y"])),
     "(-2147483213, "),
], ids=["run tables' algorithm 255", "a position of -2147483213"])
def test_a_forged_checkpoint_is_refused_and_its_folder_kept(tmp_path, forge, message):
    world = ecosim.World("q-learning", seed=SEED, alpha=ALPHA, epsilon=EPSILON, discount=DISCOUNT,
                         lambda_=LAMBDA, beta=BETA, records=tmp_path)
    world.step(130)
    objects = world.objects()
    agent = objects[objects["kind"] == "agent"].iloc[0]
    path = tmp_path / "world.ecosim"
    world.save(path)
    world.close()
    path.write_bytes(resealed(forge(path.read_bytes(), agent)))
    before = folder_contents(tmp_path)
    with pytest.raises(ValueError, match="is damaged: ") as refusal:
        ecosim.World.load(path, records=tmp_path)
    assert message in str(refusal.value)
    assert folder_contents(tmp_path) == before
