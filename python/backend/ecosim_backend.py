"""The build backend of `pip install .`: the module built with the project's own CMake for
the interpreter that runs pip, packed into a wheel. It needs nothing but the standard
library, CMake, a C++ compiler and the libraries the module links (scripts/install-deps.sh),
so it builds offline and with pip's build isolation.

Settings (pip's --config-settings, -C): build-dir=PATH keeps the CMake build folder there
(built again only where the sources changed) instead of a temporary one; jobs=N builds with
N jobs (all the processors by default).
"""

import base64
import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

SOURCES = pathlib.Path(__file__).resolve().parents[2]
NAME = "ecosim"


def _version():
    text = (SOURCES / "CMakeLists.txt").read_text()
    return re.search(r"project\(ecosim VERSION ([0-9.]+)", text)[1]


def _metadata():
    return "\n".join([
        "Metadata-Version: 2.1",
        f"Name: {NAME}",
        f"Version: {_version()}",
        "Summary: A robot ecosystem in which swarms learn by reinforcement learning, from Python",
        "Requires-Python: >=3.9",
        "Requires-Dist: numpy",
        "Requires-Dist: pandas",
        "",
    ])


def _tag():
    """The wheel's tag for this interpreter: cpXY-cpXY<flags>-<platform>."""
    version = f"{sys.version_info.major}{sys.version_info.minor}"
    python = ("cp" if sys.implementation.name == "cpython" else "py") + version
    abi = "cp" + version + getattr(sys, "abiflags", "")
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{python}-{abi}-{platform}"


def _dist_info():
    return f"{NAME}-{_version()}.dist-info"


def _write_dist_info(folder):
    info = pathlib.Path(folder) / _dist_info()
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata())
    (info / "WHEEL").write_text("Wheel-Version: 1.0\nGenerator: ecosim_backend\n"
                                f"Root-Is-Purelib: false\nTag: {_tag()}\n")
    (info / "top_level.txt").write_text(NAME + "\n")
    return info


def _build(build_dir, jobs):
    """The module and its package, built by CMake in build_dir; the package's folder."""
    configured = (build_dir / "CMakeCache.txt").exists()
    generator = [] if configured or not shutil.which("ninja") else ["-G", "Ninja"]
    # Configured at every build: a kept folder may have been made for another interpreter.
    subprocess.run(["cmake", "-S", str(SOURCES), "-B", str(build_dir), *generator,
                    "-DCMAKE_BUILD_TYPE=Release", "-DECOSIM_BUILD_APP=OFF",
                    "-DECOSIM_BUILD_TESTS=OFF", "-DECOSIM_BUILD_PYTHON=ON",
                    f"-DPython_EXECUTABLE={sys.executable}",
                    f"-DPYTHON_EXECUTABLE={sys.executable}"], check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", str(build_dir), "--target", "_ecosim", "--parallel",
                    str(jobs)], check=True, stdout=sys.stderr)
    return build_dir / "python" / NAME


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}"


def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    return _write_dist_info(metadata_directory).name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    settings = config_settings or {}
    jobs = int(settings.get("jobs") or len(os.sched_getaffinity(0)))
    with tempfile.TemporaryDirectory(prefix="ecosim-build-") as scratch:
        build_dir = pathlib.Path(settings.get("build-dir") or scratch).resolve()
        package = _build(build_dir, jobs)
        files = {}
        for path in sorted(package.iterdir()):
            if path.suffix in (".py", ".pyi", ".so") or path.name == "py.typed":
                files[f"{NAME}/{path.name}"] = path.read_bytes()
        info = _write_dist_info(scratch)
        for path in sorted(info.iterdir()):
            files[f"{info.name}/{path.name}"] = path.read_bytes()
    wheel = f"{NAME}-{_version()}-{_tag()}.whl"
    record = f"{_dist_info()}/RECORD"
    lines = [_record_line(name, data) for name, data in files.items()] + [f"{record},,"]
    with zipfile.ZipFile(pathlib.Path(wheel_directory) / wheel, "w", zipfile.ZIP_DEFLATED) as out:
        for name, data in files.items():
            out.writestr(name, data)
        out.writestr(record, "\n".join(lines) + "\n")
    return wheel
