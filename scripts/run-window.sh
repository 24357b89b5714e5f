#!/usr/bin/env bash
# Installs what is missing, builds everything and opens the ecosim window.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build=${ECOSIM_BUILD_DIR:-$here/build}
exec "$build/app/ecosim" "$@"
