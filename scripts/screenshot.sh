#!/usr/bin/env bash
# Pictures the running window for the documentation, as a user sees it: on a virtual
# desktop of 1600 x 1000 pixels with openbox as its window manager, the program opens
# maximised, starts a run of the chosen algorithm once it has its size, lets it tick a few
# seconds, inspects a swarm leader and saves its window (the program's hidden --screenshot
# mode). Builds nothing: pass the built program.
#   scripts/screenshot.sh path/to/ecosim [algorithm] [seconds] [speed] [seed]
set -euo pipefail
usage="usage: $0 path/to/ecosim [algorithm] [seconds] [speed] [seed]"
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:?$usage}")
algorithm=${2:-q-learning}
seconds=${3:-8}
speed=${4:-10x}
seed=${5:-42}
out=$here/docs/screenshot.png
mkdir -p "$here/docs"

# The run's records go to a throwaway Program_Data.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$here/scripts/with-desktop.sh" 1600x1000 openbox \
  "$program" --screenshot "$out" --algorithm "$algorithm" --seed "$seed" --speed "$speed" \
  --screenshot-after "$seconds"
echo "wrote $out"
