#!/usr/bin/env bash
# Two builds of ecosim-run side by side, every algorithm: the same runs of the standard world,
# records on, in the order A B B A, A B B A, ..., so that the machine's load falls on both
# alike. For each algorithm and each number of ticks: the median time of each build, their
# ratio (A's time over B's: above 1 when B is faster), and whether every record file of the
# two was byte for byte the same in every pair of runs (and the run's tables, but for the
# line that names the build).
# Usage: bench/algorithms-compare.sh RUNNER_A RUNNER_B [TICKS...]
#   ALGORITHMS="rein-comp-rs mc-off-rs" and REPEATS=7 (the default) may be set.
set -euo pipefail
a=${1:?usage: algorithms-compare.sh RUNNER_A RUNNER_B [TICKS...]}
b=${2:?}
shift 2
ticksList=("$@")
((${#ticksList[@]})) || ticksList=(10000 20000)
repeats=${REPEATS:-7}
read -r -a algorithms <<<"${ALGORITHMS:-$("$(dirname "$0")/../scripts/algorithm-names.sh" "$a" | tr '\n' ' ')}"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a" "$work/b"

seconds() {  # runner, seed, ticks, folder
  local line; line=$("$1" --algorithm "$algorithm" --seed "$2" --ticks "$3" --data-dir "$4")
  line=${line##*seconds=}; echo "${line%% *}"
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

printf '%-16s %7s %10s %10s %8s %s\n' algorithm ticks "A s" "B s" "A/B" records
for algorithm in "${algorithms[@]}"; do
  for ticks in "${ticksList[@]}"; do
    timesA=() timesB=() same=identical
    for ((i = 1; i <= repeats; i++)); do
      if ((i % 2)); then
        timesA+=("$(seconds "$a" "$i" "$ticks" "$work/a")")
        timesB+=("$(seconds "$b" "$i" "$ticks" "$work/b")")
      else
        timesB+=("$(seconds "$b" "$i" "$ticks" "$work/b")")
        timesA+=("$(seconds "$a" "$i" "$ticks" "$work/a")")
      fi
      diff -r "$work/a/Program_Data" "$work/b/Program_Data" >/dev/null || same=DIFFER
      # The run's tables too, but for their first line, which names the build.
      for table in "$work/a/Run_Tables"/*.csv; do
        cmp -s <(tail -n +2 "$table") <(tail -n +2 "$work/b/Run_Tables/${table##*/}") || same=DIFFER
      done
    done
    ma=$(median "${timesA[@]}") mb=$(median "${timesB[@]}")
    awk -v n="$algorithm" -v t="$ticks" -v a="$ma" -v b="$mb" -v s="$same" \
      'BEGIN { printf "%-16s %7d %10.3f %10.3f %8.2f %s\n", n, t, a, b, a / b, s }'
  done
done
