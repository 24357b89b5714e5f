#!/usr/bin/env bash
# Configures (once) and builds ecosim in build/ (or $ECOSIM_BUILD_DIR).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ECOSIM_BUILD_DIR:-$here/build}
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build"
