#!/usr/bin/env bash
# Whether a long run grows: the peak resident memory of ecosim-run after 10,000 and after
# 100,000 main ticks of the standard world (1000 x 700, records on), which must differ by
# less than 10 percent. The same without records tells the world's share from theirs.
# Usage: bench/memory-growth.sh PATH/TO/ecosim-run [ALGORITHM|all] [SEED]
#   ALGORITHM: a name or index (default q-learning); "all" measures the twelve in turn.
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

# Peak resident set in KB of one run from a fresh data folder.
peak() {
  rm -rf "$work/Program_Data"
  /usr/bin/time -f %M -o "$work/peak" "$runner" --algorithm "$1" --seed "$seed" --ticks "$2" \
    --data-dir "$work" -q "${@:3}"
  cat "$work/peak"
}

growth() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f", (b - a) * 100 / a }'; }

algorithms=("$choice")
[[ $choice == all ]] && algorithms=($(seq 0 11))
status=0
for algorithm in "${algorithms[@]}"; do
  on_short=$(peak "$algorithm" $short)
  on_long=$(peak "$algorithm" $long)
  off_short=$(peak "$algorithm" $short --no-records)
  off_long=$(peak "$algorithm" $long --no-records)
  on=$(growth "$on_short" "$on_long")
  echo "algorithm $algorithm, seed $seed: records on: $on_short KB after $short ticks," \
    "$on_long KB after $long ($on%); records off: $off_short KB, $off_long KB" \
    "($(growth "$off_short" "$off_long")%)"
  if awk -v g="$on" 'BEGIN { exit !(g >= 10 || g <= -10) }'; then
    echo "  the peak memory differs by 10 percent or more" >&2
    status=1
  fi
done
exit $status
