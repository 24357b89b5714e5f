#!/usr/bin/env bash
# Whether a long run grows: the peak resident memory of ecosim-run after 10,000 and after
# 100,000 main ticks of the standard world (1000 x 700, records on), which must differ by
# less than 10 percent. The same without records tells the world's share from theirs; the
# agents at the end of each run tell a population that grows (under some algorithms the
# adversaries die out and the agents multiply) from a program that does.
# Usage: bench/memory-growth.sh PATH/TO/ecosim-run [ALGORITHM|all] [SEED]
#   ALGORITHM: a name or index (default q-learning); "all" measures every built-in one in turn.
# Exits 1 when a growth with records reaches 10 percent. Needs GNU time (/usr/bin/time).
set -euo pipefail
runner=${1:?usage: memory-growth.sh PATH/TO/ecosim-run [ALGORITHM|all] [SEED]}
choice=${2:-q-learning}
seed=${3:-42}
short=10000
long=100000
if [[ ! -x /usr/bin/time ]]; then
  echo "GNU time is missing (Debian: apt-get install time)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Peak resident set in KB of one run from a fresh data folder, then the agents at its end.
peak() {
  rm -rf "$work/Program_Data"
  local summary
  summary=$(/usr/bin/time -f %M -o "$work/peak" "$runner" --algorithm "$1" --seed "$seed" \
    --ticks "$2" --data-dir "$work" "${@:3}")
  echo "$(cat "$work/peak") $(sed -n 's/.* agents=\([0-9]*\).*/\1/p' <<<"$summary")"
}

growth() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f", (b - a) * 100 / a }'; }

# "A KB (N agents) -> B KB (M agents), +G%" for one way of running.
compare() {
  local short_run long_run
  read -r -a short_run <<<"$(peak "$1" $short "${@:2}")"
  read -r -a long_run <<<"$(peak "$1" $long "${@:2}")"
  last_growth=$(growth "${short_run[0]}" "${long_run[0]}")
  echo "${short_run[0]} KB (${short_run[1]} agents) ->" \
    "${long_run[0]} KB (${long_run[1]} agents), $last_growth%"
}

algorithms=("$choice")
[[ $choice == all ]] && mapfile -t algorithms < <("$(dirname "$0")/../scripts/algorithm-names.sh" "$runner")
status=0
echo "peak resident memory after $short -> $long ticks, seed $seed"
for algorithm in "${algorithms[@]}"; do
  echo "algorithm $algorithm:"
  printf '  standard world:       '
  compare "$algorithm"
  on=$last_growth
  printf '  without records:      '
  compare "$algorithm" --no-records
  if awk -v g="$on" 'BEGIN { exit !(g >= 10 || g <= -10) }'; then
    echo "  the standard world's peak memory differs by 10 percent or more" >&2
    status=1
  fi
done
exit $status
