"""The spaces of ecosim.Environment: gymnasium's where it is installed, else plain ones.

The plain ones describe the same sets with the same names and the parts of gymnasium's
interface that environments and simple learners use: n and start, low, high, shape and
dtype, spaces; contains (and `in`), sample (with a mask for Discrete) and seed.
"""

import numpy as np

try:
    from gymnasium.spaces import Box, Dict, Discrete, Space

    GYMNASIUM = True
except ImportError:
    GYMNASIUM = False

    class Space:
        """A set of values, with a generator to draw from it."""

        def __init__(self, shape=None, dtype=None):
            self.shape = shape
            self.dtype = None if dtype is None else np.dtype(dtype)
            self._generator = None

        @property
        def np_random(self):
            if self._generator is None:
                self._generator = np.random.default_rng()
            return self._generator

        def seed(self, seed=None):
            self._generator = np.random.default_rng(seed)
            return [seed]

        def __contains__(self, value):
            return self.contains(value)

    class Discrete(Space):
        """The whole numbers start, start + 1, ..., start + n - 1."""

        def __init__(self, n, start=0):
            super().__init__((), np.int64)
            self.n = int(n)
            self.start = int(start)

        def contains(self, value):
            if isinstance(value, (bool, np.bool_)) or not hasattr(value, "__index__"):
                if not (isinstance(value, np.ndarray) and value.shape == ()
                        and np.issubdtype(value.dtype, np.integer)):
                    return False
            return self.start <= int(value) < self.start + self.n

        def sample(self, mask=None):
            """A value (np.int64) drawn uniformly, among those whose mask entry is 1 when mask
            is given."""
            if mask is None:
                return np.int64(self.start + self.np_random.integers(self.n))
            allowed = np.flatnonzero(np.asarray(mask) == 1)
            if len(allowed) == 0:
                return np.int64(self.start)
            return np.int64(self.start + self.np_random.choice(allowed))

        def __eq__(self, other):
            return isinstance(other, Discrete) and (self.n, self.start) == (other.n, other.start)

        def __repr__(self):
            return f"Discrete({self.n})" if self.start == 0 else f"Discrete({self.n}, start={self.start})"

    class Box(Space):
        """The arrays of the shape whose every element lies between low and high."""

        def __init__(self, low, high, shape=None, dtype=np.float64):
            low = np.asarray(low, dtype=dtype)
            high = np.asarray(high, dtype=dtype)
            shape = tuple(shape) if shape is not None else low.shape
            super().__init__(shape, dtype)
            self.low = np.broadcast_to(low, shape).copy()
            self.high = np.broadcast_to(high, shape).copy()

        def contains(self, value):
            value = np.asarray(value)
            return (value.shape == self.shape and np.can_cast(value.dtype, self.dtype)
                    and bool(np.all(value >= self.low)) and bool(np.all(value <= self.high)))

        def sample(self):
            return self.np_random.uniform(self.low, self.high).astype(self.dtype)

        def __eq__(self, other):
            return (isinstance(other, Box) and self.shape == other.shape
                    and np.array_equal(self.low, other.low) and np.array_equal(self.high, other.high))

        def __repr__(self):
            return f"Box({self.low.min()}, {self.high.max()}, {self.shape}, {self.dtype})"

    class Dict(Space):
        """Dicts with one value of each named space."""

        def __init__(self, spaces):
            super().__init__(None, None)
            self.spaces = dict(spaces)

        def contains(self, value):
            return (isinstance(value, dict) and value.keys() == self.spaces.keys()
                    and all(space.contains(value[key]) for key, space in self.spaces.items()))

        def sample(self):
            return {key: space.sample() for key, space in self.spaces.items()}

        def seed(self, seed=None):
            for offset, space in enumerate(self.spaces.values()):
                space.seed(None if seed is None else seed + offset)
            return [seed]

        def __getitem__(self, key):
            return self.spaces[key]

        def __eq__(self, other):
            return isinstance(other, Dict) and self.spaces == other.spaces

        def __repr__(self):
            return "Dict(" + ", ".join(f"{k!r}: {v!r}" for k, v in self.spaces.items()) + ")"


__all__ = ["Box", "Dict", "Discrete", "GYMNASIUM", "Space"]
