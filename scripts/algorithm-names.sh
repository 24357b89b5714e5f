#!/usr/bin/env bash
# The names of the built-in algorithms, one a line, in the order of their numbers, as the
# given ecosim-run lists them in its help: the scripts that go over every algorithm take
# them from here, so that an algorithm added to the kind table is soaked and measured too.
# External is left out: ecosim-run refuses it.
# Usage: scripts/algorithm-names.sh PATH/TO/ecosim-run
set -euo pipefail
runner=${1:?usage: algorithm-names.sh PATH/TO/ecosim-run}
# The help's lines "  N name ("Caption")"; External's has no caption.
names=$("$runner" --help | sed -n 's/^ *[0-9][0-9]* \([a-z][a-z-]*\) (".*$/\1/p')
[[ -n $names ]] || { echo "algorithm-names.sh: $runner lists no algorithm" >&2; exit 1; }
echo "$names"
