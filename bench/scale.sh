#!/usr/bin/env bash
# The fast paths against the straightforward ones, and the fast path at scale, side by
# side in one run. Usage: bench/scale.sh PATH/TO/ecosim-run [TICKS_STANDARD] [TICKS_SCALED]
#
# 1. The standard world (1000 x 700), records on, every algorithm: ticks per second of the
#    reference path (--reference) and of the fast path, and their ratio; the record files of
#    the two must be identical.
# 2. The fast path in scaled worlds of K x K standard tiles, K = 1, 6, 19, 61, with and
#    without records: ticks per second, nanoseconds per agent-tick and peak resident memory.
#    Each size runs for its own number of ticks (TICKS_SCALED, "K:TICKS ..."), long enough
#    that creating the record files of the first swarms, once per swarm, is not most of it;
#    the files made are counted.
set -euo pipefail
runner=${1:?usage: scale.sh PATH/TO/ecosim-run [TICKS_STANDARD] [TICKS_SCALED]}
ticksStandard=${2:-10000}
ticksScaled=${3:-"1:3000 6:400 19:200 61:100"}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
algorithms=(e-greedy mc-off-policy mc-on-policy q-learning sarsa tabular-sarsa tabular-ql
            rein-comp-inc rein-comp-rs mc-off-rs actor-critic actor-critic-rs)

rate() { sed -n 's/.*ticks_per_second=\([0-9.]*\).*/\1/p' <<<"$1"; }
field() { sed -n "s/.*$2=\([0-9.]*\).*/\1/p" <<<"$1"; }

echo "== standard world, records on, $ticksStandard ticks, seed 1"
printf '%-16s %12s %12s %8s %s\n' algorithm "reference/s" "fast/s" ratio files
for a in "${algorithms[@]}"; do
  mkdir -p "$work/ref-$a" "$work/fast-$a"
  ref=$("$runner" --algorithm "$a" --seed 1 --ticks "$ticksStandard" --data-dir "$work/ref-$a" --reference)
  fast=$("$runner" --algorithm "$a" --seed 1 --ticks "$ticksStandard" --data-dir "$work/fast-$a")
  same=identical
  diff -rq "$work/ref-$a/Program_Data" "$work/fast-$a/Program_Data" >/dev/null || same=DIFFER
  r=$(rate "$ref"); f=$(rate "$fast")
  printf '%-16s %12s %12s %8s %s\n' "$a" "$r" "$f" "$(awk -v f="$f" -v r="$r" 'BEGIN{printf "%.1f", f/r}')" "$same"
  rm -rf "$work/ref-$a" "$work/fast-$a"
done

echo
echo "== fast path, K x K tiles of 1000 x 700, e-greedy, seed 1"
printf '%-4s %6s %-8s %8s %10s %14s %12s %8s\n' K ticks records agents "ticks/s" "ns/agent-tick" \
  "peak RSS MB" files
for entry in $ticksScaled; do
  k=${entry%%:*}; ticks=${entry#*:}
  for records in on off; do
    flags=(); [[ $records == off ]] && flags=(--no-records)
    mkdir -p "$work/k$k"
    out=$( { /usr/bin/time -f 'rss=%M' "$runner" --algorithm e-greedy --seed 1 --ticks "$ticks" \
             --scale "$k" --data-dir "$work/k$k" "${flags[@]}"; } 2>&1 )
    agents=$(field "$out" agents); seconds=$(field "$out" seconds); rss=$(field "$out" rss)
    files=$(find "$work/k$k/Program_Data" -type f 2>/dev/null | wc -l)
    # Agents at the end of the run stand for the run's mean population: it changes slowly.
    printf '%-4s %6s %-8s %8s %10s %14s %12s %8s\n' "$k" "$ticks" "$records" "$agents" \
      "$(awk -v s="$seconds" -v t="$ticks" 'BEGIN{printf "%.1f", t/s}')" \
      "$(awk -v s="$seconds" -v a="$agents" -v t="$ticks" 'BEGIN{printf "%.0f", s*1e9/(a*t)}')" \
      "$(awk -v r="$rss" 'BEGIN{printf "%.0f", r/1024}')" "$files"
    rm -rf "$work/k$k"
  done
done
