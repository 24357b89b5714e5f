#!/usr/bin/env bash
# The speed-up of a sweep on all local cores over one run at a time: 12 algorithms x 8
# seeds of the standard world (1000 x 700) for 3000 ticks, records on, each sweep into a
# fresh folder.
# Usage: bench/sweep-speedup.sh PATH/TO/ecosim-run [TICKS] [SEEDS]
set -euo pipefail
runner=${1:?usage: sweep-speedup.sh PATH/TO/ecosim-run [TICKS] [SEEDS]}
ticks=${2:-3000}
seeds=${3:-1-8}
cores=$(nproc)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

seconds_of() {  # JOBS: runs the sweep, prints its wall-clock seconds
  local start end
  start=$(date +%s.%N)
  "$runner" sweep -a all -s "$seeds" -o "$work/jobs$1" -j "$1" -q -- --ticks "$ticks"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

runs=$("$runner" sweep -a all -s "$seeds" -o "$work/plan" --emit -q -- --ticks "$ticks" && wc -l <"$work/plan/jobs.txt")
serial=$(seconds_of 1)
parallel=$(seconds_of "$cores")
if ! diff -r -x run.json -x run.out "$work/jobs1" "$work/jobs$cores" >/dev/null; then
  echo "sweep-speedup: the two sweeps wrote different records" >&2
  exit 1
fi
printf 'sweep of %d runs (12 algorithms, seeds %s, %d ticks, standard world)\n' "$runs" "$seeds" "$ticks"
printf '  --jobs 1:  %7.2f s\n' "$serial"
printf '  --jobs %d: %7.2f s\n' "$cores" "$parallel"
printf '  speed-up:  %7.2f on %d cores\n' "$(awk -v a="$serial" -v b="$parallel" 'BEGIN { print a / b }')" "$cores"
