#!/usr/bin/env bash
# Ticks per second of ecosim-run for the standard world (1000 x 700), records on.
# Usage: bench/runner-speed.sh PATH/TO/ecosim-run [ALGORITHM] [TICKS] [REPEATS]
# Prints each run's rate and the median; the runs alternate seeds so that no file cache
# of an earlier run helps a later one.
set -euo pipefail
runner=${1:?usage: runner-speed.sh PATH/TO/ecosim-run [ALGORITHM] [TICKS] [REPEATS]}
algorithm=${2:-e-greedy}
ticks=${3:-3000}
repeats=${4:-5}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
rates=()
for ((i = 1; i <= repeats; i++)); do
  line=$("$runner" --algorithm "$algorithm" --seed "$i" --ticks "$ticks" --data-dir "$work")
  rate=${line##*ticks_per_second=}
  rates+=("$rate")
  echo "run $i: $rate ticks/s"
done
median=$(printf '%s\n' "${rates[@]}" | sort -n | sed -n "$(((repeats + 1) / 2))p")
echo "standard world, $algorithm, $ticks ticks, records on: median $median ticks/s over $repeats runs"
