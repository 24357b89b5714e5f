#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, including the
# byte-for-byte comparison with the reference runs when they are beside the repository.
# Needs no display: Qt runs on its offscreen platform.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build=${ECOSIM_BUILD_DIR:-$here/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
