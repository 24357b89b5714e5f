"""The package's type information and documentation: its stubs match what the module holds
(mypy's stubtest), a program using the API type-checks and a wrong one does not, and every
public name has a docstring."""

import inspect
import os
import pathlib
import subprocess
import sys

import pytest

import ecosim

HERE = pathlib.Path(__file__).resolve().parent

USING_IT = """
import numpy as np
import ecosim

vector = ecosim.VectorEnvironment(2, ticks=10, seeds=1)
observations, infos = vector.reset()
observations, rewards, terminations, truncations, infos = vector.step(infos["action_mask"].argmax(axis=1))
total: float = float(rewards.sum())
env = ecosim.Environment(ticks=10, records=None)
env.reset(seed=1)
for agent in env.agent_iter():
    observation, reward, terminated, truncated, info = env.last()
    env.step(None if terminated or truncated else int(info["actions"][0]))
name: str = ecosim.Environment.agent_name(3)
world = ecosim.World("q-learning", seed=1, records=None).step(10)
tick: int = world.tick
swarms = ecosim.read_swarm_data(".")
"""

WRONG = [
    'ecosim.World("q-learning").step("ten")',
    'name: int = ecosim.Environment.agent_name(3)',
    'ecosim.VectorEnvironment(2, ticks=10).reset()[1].nothing',
    'ecosim.Environment(ticks=10).last(3, 4)',
]


def mypy(*arguments, cwd):
    pytest.importorskip("mypy")
    config = pathlib.Path(cwd) / "mypy.ini"
    config.write_text("[mypy]\n[mypy-pandas.*]\nignore_missing_imports = True\n")  # no types
    # The module as this interpreter finds it, from any folder.
    path = os.pathsep.join(map(os.path.abspath, filter(None, os.environ.get("PYTHONPATH", "").split(os.pathsep))))
    option = "--mypy-config-file" if arguments[0] == "mypy.stubtest" else "--config-file"
    done = subprocess.run([sys.executable, "-m", *arguments, option, str(config)], cwd=cwd,
                          capture_output=True, text=True,
                          env=dict(os.environ, PYTHONPATH=path,
                                   MYPY_CACHE_DIR=str(pathlib.Path(cwd) / "cache")))
    return done.returncode, done.stdout + done.stderr


def test_the_stubs_are_what_the_module_holds(tmp_path):
    status, said = mypy("mypy.stubtest", "--allowlist", str(HERE / "stubtest-allowlist.txt"),
                        "ecosim", cwd=tmp_path)
    assert status == 0, said


def test_a_program_using_the_api_type_checks_and_a_wrong_one_does_not(tmp_path):
    (tmp_path / "right.py").write_text(USING_IT)
    status, said = mypy("mypy", "--strict", "right.py", cwd=tmp_path)
    assert status == 0, said
    for number, line in enumerate(WRONG):
        (tmp_path / f"wrong{number}.py").write_text("import ecosim\n" + line + "\n")
        status, said = mypy("mypy", f"wrong{number}.py", cwd=tmp_path)
        assert status == 1 and "error" in said, line


def public_names():
    for name in ecosim.__all__:
        value = getattr(ecosim, name)
        if inspect.isclass(value) or inspect.isfunction(value):
            yield name, value
        if inspect.isclass(value):
            for member, attribute in vars(value).items():
                if not member.startswith("_"):
                    yield f"{name}.{member}", attribute


@pytest.mark.parametrize("name, value", list(public_names()), ids=lambda x: x if isinstance(x, str) else "")
def test_every_public_name_has_a_docstring(name, value):
    if isinstance(value, (dict, str, bool, int)):  # an attribute's value, such as metadata
        return
    assert inspect.getdoc(value), name
