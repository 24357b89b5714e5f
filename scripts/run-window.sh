#!/usr/bin/env bash
# Installs what is missing, builds everything and opens the ecosim window. Started from
# within the sources, the window runs in the build's folder runs/, so that its records
# (Program_Data/ and Run_Tables/) stay out of the sources; started anywhere else, it runs
# there, as ecosim does.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build=$(realpath -m "${ECOSIM_BUILD_DIR:-$here/build}")
case $PWD/ in
  "$here"/*)
    mkdir -p "$build/runs"
    cd "$build/runs"
    echo "run-window.sh: the window runs in $build/runs; its records go there" >&2
    ;;
esac
exec "$build/app/ecosim" "$@"
