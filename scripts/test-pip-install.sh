#!/usr/bin/env bash
# `pip install .` as a researcher runs it: a fresh virtual environment of Debian's python3
# (its NumPy and pandas seen through --system-site-packages), the module built there by pip
# with the project's CMake and nothing fetched (--no-index: a fetch fails instead of
# waiting), with and without pip's build isolation; then that interpreter imports ecosim
# from the environment and runs the module's tests, against the ecosim-run of the same
# build. The CMake folder of pip's builds is kept in $ECOSIM_BUILD_DIR/pip, so that a
# second run builds only what changed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ECOSIM_BUILD_DIR:-$here/build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
venv=$scratch/venv

/usr/bin/python3 -m venv --system-site-packages "$venv"
for isolation in "" --no-build-isolation; do
  "$venv/bin/python" -m pip install --no-index --quiet $isolation \
    --config-settings build-dir="$build/pip" "$here"
done
# The runner the tests compare with, of the same sources and commit as the module.
cmake --build "$build/pip" --target ecosim-run >/dev/null
cd "$scratch"  # nowhere near the sources: the module must come from the environment
"$venv/bin/python" - "$venv" <<'PYTHON'
import pathlib, sys
import ecosim
package = pathlib.Path(ecosim.__file__).parent
assert package.is_relative_to(sys.argv[1]), package
for typed in ("py.typed", "_vector.pyi", "_ecosim.pyi"):  # the type information came along
    assert (package / typed).is_file(), typed
print("ecosim", ecosim.__version__, "from", package)
PYTHON
env -u PYTHONPATH ECOSIM_RUN="$build/pip/runner/ecosim-run" PYTHONDONTWRITEBYTECODE=1 \
  "$venv/bin/python" -m pytest -q -p no:cacheprovider "$here/tests/python"
