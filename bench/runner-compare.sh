#!/usr/bin/env bash
# Two builds of ecosim-run side by side: the same runs of the standard world, records on,
# in the order A B B A, A B B A, ..., so that the machine's load and any warming of caches
# fall on both alike. Prints each one's median rate and their ratio.
# Usage: bench/runner-compare.sh RUNNER_A RUNNER_B [ALGORITHM] [TICKS] [REPEATS]
set -euo pipefail
a=${1:?usage: runner-compare.sh RUNNER_A RUNNER_B [ALGORITHM] [TICKS] [REPEATS]}
b=${2:?}
algorithm=${3:-e-greedy}
ticks=${4:-5000}
repeats=${5:-7}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
rate() { local line; line=$("$1" --algorithm "$algorithm" --seed "$2" --ticks "$ticks" --data-dir "$work"); echo "${line##*ticks_per_second=}"; }
ratesA=() ratesB=()
for ((i = 1; i <= repeats; i++)); do
  if ((i % 2)); then
    ratesA+=("$(rate "$a" "$i")")
    ratesB+=("$(rate "$b" "$i")")
  else
    ratesB+=("$(rate "$b" "$i")")
    ratesA+=("$(rate "$a" "$i")")
  fi
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ma=$(median "${ratesA[@]}") mb=$(median "${ratesB[@]}")
echo "$algorithm, $ticks ticks, $repeats runs each: A $ma ticks/s, B $mb ticks/s, B/A $(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.3f", b / a }')"
