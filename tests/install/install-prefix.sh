#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks that every file lands where programs,
# man and desktop environments look for it, and runs the installed programs from there:
# both --version lines, and a short run of ecosim-run in a scratch folder; with the Python
# module, a short run through it too.
# Usage: install-prefix.sh BUILD_DIR VERSION WITH_WINDOW(0|1) [PYTHON_PACKAGE_DIR PYTHON]
#   PYTHON_PACKAGE_DIR: where the package ecosim goes, relative to the prefix
set -euo pipefail
build_dir=${1:?usage: install-prefix.sh BUILD_DIR VERSION WITH_WINDOW [PYTHON_PACKAGE_DIR PYTHON]}
version=${2:?}
with_window=${3:?}
python_package=${4:-}
python=${5:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/ecosim-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "install-prefix: $*" >&2
  exit 1
}

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

expected=(bin/ecosim-run share/man/man1/ecosim-run.1.gz share/doc/ecosim/user-guide.md
  share/doc/ecosim/experiments.md)
if ((with_window)); then
  expected+=(bin/ecosim bin/ecosim-plot share/man/man1/ecosim.1.gz share/man/man1/ecosim-plot.1.gz
    share/applications/ecosim.desktop share/icons/hicolor/scalable/apps/ecosim.svg)
fi
for file in "${expected[@]}"; do
  [[ -s $prefix/$file ]] || fail "no $file in the prefix"
done
for program in "$prefix"/bin/*; do
  [[ -x $program ]] || fail "$program is not executable"
done
# The manual pages are the built ones, with the version filled in.
zgrep -q "\"ecosim $version\"" "$prefix/share/man/man1/ecosim-run.1.gz" ||
  fail "ecosim-run.1.gz does not carry the version $version"

# The installed programs alone: no build folder on PATH, no display.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$prefix/bin:/usr/bin:/bin" "$@"; }
line=$(run ecosim-run --version)
[[ $line =~ ^ecosim-run\ "$version"\ \(commit\ [0-9a-z.-]+\)$ ]] || fail "ecosim-run --version: '$line'"
if ((with_window)); then
  line=$(run ecosim --version)
  [[ $line =~ ^ecosim\ "$version"\ \(commit\ [0-9a-z.-]+\)$ ]] || fail "ecosim --version: '$line'"
  line=$(run ecosim-plot --version)
  [[ $line =~ ^ecosim-plot\ "$version"\ \(commit\ [0-9a-z.-]+\)$ ]] || fail "ecosim-plot --version: '$line'"
  # desktop-file-utils and libxml2-utils: scripts/install-deps.sh.
  desktop-file-validate "$prefix/share/applications/ecosim.desktop" ||
    fail "the desktop entry is not valid"
  xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/ecosim.svg" ||
    fail "the icon is not well-formed SVG"
fi

mkdir "$work/run"
summary=$(cd "$work/run" && run ecosim-run --algorithm mc-off-rs --seed 5 --ticks 300)
[[ $summary == ticks=300\ * ]] || fail "the installed ecosim-run printed '$summary'"
compgen -G "$work/run/Program_Data/SwarmData_*.txt" >/dev/null ||
  fail "the installed ecosim-run wrote no swarm data"
if [[ -n $python_package ]]; then
  for file in __init__.py _records.py; do
    [[ -s $prefix/$python_package/$file ]] || fail "no $python_package/$file in the prefix"
  done
  compgen -G "$prefix/$python_package/_ecosim*.so" >/dev/null || fail "no compiled module in $python_package"
  # The folder is one that the interpreter searches when the prefix is /usr/local or /usr.
  site=${python_package%/ecosim}
  for system_prefix in /usr/local /usr; do
    "$python" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$system_prefix/$site" ||
      fail "$python does not look in $system_prefix/$site"
  done
  mkdir "$work/python"
  (cd "$work/python" && run env PYTHONPATH="$prefix/$site" "$python" -c \
    'import ecosim; ecosim.World("q-learning", seed=5, records=".").step(300)') ||
    fail "the installed Python module did not run"
  compgen -G "$work/python/Program_Data/SwarmData_*.txt" >/dev/null ||
    fail "the installed Python module wrote no swarm data"
fi
echo "install-prefix: the programs, manual pages, guide, desktop entry, icon and module install and run"
