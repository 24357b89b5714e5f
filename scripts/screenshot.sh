#!/usr/bin/env bash
# Pictures the running window for the documentation: on a virtual X display, the program
# starts a run of the chosen algorithm, lets it tick a few seconds, inspects a swarm
# leader and saves its window (the program's hidden --screenshot mode). Builds nothing:
# pass the built program.
#   scripts/screenshot.sh path/to/ecosim [algorithm] [seconds] [speed] [seed]
set -euo pipefail
usage="usage: $0 path/to/ecosim [algorithm] [seconds] [speed] [seed]"
here=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:?$usage}")
algorithm=${2:-q-learning}
seconds=${3:-6}
speed=${4:-10x}
seed=${5:-42}
out=$here/docs/screenshot.png
mkdir -p "$here/docs"

# The run's records go to a throwaway Program_Data.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
xvfb-run -a -s "-screen 0 1800x960x24" \
  "$program" --screenshot "$out" --algorithm "$algorithm" --seed "$seed" --speed "$speed" \
  --screenshot-after "$seconds"
echo "wrote $out"
