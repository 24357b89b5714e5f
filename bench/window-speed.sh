#!/usr/bin/env bash
# Ticks per second of the window at its fastest speed, with the scene and the charts
# shown, beside those of ecosim-run, for the standard world (1000 x 700), records on.
# Each repeat runs the same seed through both, one after the other, and checks that both
# wrote the same records; the medians and the median of the per-seed ratios close the
# output (seeds make worlds of different sizes, so the ratio of one seed is the fair one).
# The window runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise (or run
# the whole script under xvfb-run with QT_QPA_PLATFORM=xcb).
# Usage: bench/window-speed.sh PATH/TO/ecosim PATH/TO/ecosim-run [ALGORITHM] [TICKS] [REPEATS]
set -euo pipefail
usage="usage: window-speed.sh PATH/TO/ecosim PATH/TO/ecosim-run [ALGORITHM] [TICKS] [REPEATS]"
window=$(realpath "${1:?$usage}")
runner=$(realpath "${2:?$usage}")
algorithm=${3:-e-greedy}
ticks=${4:-20000}
repeats=${5:-5}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir -p "$work/window" "$work/runner"

rate_of() { local line=$1; echo "${line##*ticks_per_second=}"; }
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

window_rates=()
runner_rates=()
ratios=()
for ((seed = 1; seed <= repeats; seed++)); do
  # The window writes its records into its working directory.
  w=$(cd "$work/window" && "$window" --bench-ticks "$ticks" --algorithm "$algorithm" \
        --seed "$seed" 2>"$work/window.err") || { cat "$work/window.err" >&2; exit 1; }
  r=$("$runner" --algorithm "$algorithm" --seed "$seed" --ticks "$ticks" --data-dir "$work/runner")
  window_rates+=("$(rate_of "$w")")
  runner_rates+=("$(rate_of "$r")")
  ratios+=("$(awk -v w="${window_rates[-1]}" -v r="${runner_rates[-1]}" \
    'BEGIN { printf "%.2f", (r > 0 ? w / r : 0) }')")
  echo "seed $seed: window ${window_rates[-1]} ticks/s, runner ${runner_rates[-1]} ticks/s," \
    "ratio ${ratios[-1]}"
  # The same seed gives the same world in both.
  if ! diff -rq "$work/window/Program_Data" "$work/runner/Program_Data" >/dev/null; then
    echo "seed $seed: the window's records differ from the runner's" >&2
    exit 1
  fi
done
wm=$(median "${window_rates[@]}")
rm_=$(median "${runner_rates[@]}")
echo "standard world, $algorithm, $ticks ticks, records on, $QT_QPA_PLATFORM platform:"
echo "  window (fastest, scene and charts shown): median $wm ticks/s"
echo "  ecosim-run:                               median $rm_ ticks/s"
echo "  window / runner, median over the seeds: $(median "${ratios[@]}")"
