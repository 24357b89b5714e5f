#!/usr/bin/env bash
# Pictures the running window for the documentation: on a virtual X display, the program
# starts a run of the chosen algorithm, lets it tick a few seconds and saves its window
# (the program's hidden --screenshot mode). Builds nothing: pass the built program.
#   scripts/screenshot.sh path/to/ecosim [algorithm 0-11] [seconds]
set -euo pipefail
usage="usage: $0 path/to/ecosim [algorithm 0-11] [seconds]"
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:?$usage}")
algorithm=${2:-0}
seconds=${3:-4}
out=$here/docs/screenshot.png
mkdir -p "$here/docs"

# The run's records go to a throwaway Program_Data.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
xvfb-run -a -s "-screen 0 1280x800x24" \
  "$program" --screenshot "$out" --start-algorithm "$algorithm" --screenshot-after "$seconds"
echo "wrote $out"
