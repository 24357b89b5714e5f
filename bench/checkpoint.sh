#!/usr/bin/env bash
# What checkpoints cost, side by side in one run. Usage:
#   bench/checkpoint.sh PATH/TO/ecosim-run [TICKS] [SCALES]
#
# 1. Runs of the standard world with and without --checkpoint FILE --checkpoint-every 1000,
#    records on, TICKS main ticks (50000 unless given), for a classic algorithm, a
#    table-steered one and the slowest classic one: ticks per second of each and their ratio
#    (with / without; 1 is free). The two forms alternate, and each figure is the best of
#    REPEATS runs (5 unless set in the environment): on a shared machine a run is only ever
#    slowed by the others.
# 2. For each world of SCALES ("K:TICKS ...", "1:5000 19:200" unless given; K x K standard
#    tiles), a run to TICKS with a checkpoint at its end, then a resume from it that runs no
#    further: the checkpoint's size, the time to write it (its bytes made, written, flushed
#    to disk and renamed) and the time to read it (read, checked, loaded, and the record
#    files checked against it), as the runner reports them, best of REPEATS.
set -euo pipefail
runner=${1:?usage: checkpoint.sh PATH/TO/ecosim-run [TICKS] [SCALES]}
ticks=${2:-50000}
scales=${3:-"1:5000 19:200"}
repeats=${REPEATS:-5}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

field() { sed -n "s/.*$2=\([0-9.a-z]*\).*/\1/p" <<<"$1"; }
most() { awk -v a="$1" -v b="$2" 'BEGIN{print (b == "" || a > b) ? a : b}'; }
least() { awk -v a="$1" -v b="$2" 'BEGIN{print (b == "" || a < b) ? a : b}'; }

echo "== standard world, records on, $ticks ticks, seed 1, best of $repeats"
printf '%-16s %14s %14s %8s\n' algorithm "without/s" "every 1000/s" ratio
for a in q-learning rein-comp-rs tabular-sarsa; do
  plain=""; saved=""
  for ((i = 1; i <= repeats; ++i)); do
    rm -rf "$work/run"; mkdir -p "$work/run"
    out=$("$runner" -a "$a" --seed 1 -t "$ticks" -d "$work/run" 2>/dev/null)
    plain=$(most "$(field "$out" ticks_per_second)" "$plain")
    rm -rf "$work/run"; mkdir -p "$work/run"
    out=$("$runner" -a "$a" --seed 1 -t "$ticks" -d "$work/run" --checkpoint "$work/run/world.ecosim" \
      --checkpoint-every 1000 2>/dev/null)
    saved=$(most "$(field "$out" ticks_per_second)" "$saved")
  done
  awk -v a="$a" -v p="$plain" -v s="$saved" 'BEGIN{printf "%-16s %14.0f %14.0f %8.3f\n", a, p, s, s/p}'
done
echo

echo "== a checkpoint's size and times, e-greedy, records on, seed 1, best of $repeats"
printf '%-4s %6s %8s %12s %10s %10s\n' K ticks agents bytes "write s" "read s"
for entry in $scales; do
  k=${entry%%:*}; t=${entry#*:}
  write=""; read=""; bytes=""; agents=""
  for ((i = 1; i <= repeats; ++i)); do
    rm -rf "$work/run"; mkdir -p "$work/run"
    err=$("$runner" -a e-greedy --seed 1 -t "$t" --scale "$k" -d "$work/run" \
      --checkpoint "$work/run/world.ecosim" 2>&1 >"$work/out")
    agents=$(field "$(cat "$work/out")" agents)
    bytes=$(sed -n 's/^checkpoint: .*, \([0-9]*\) bytes, written in \([0-9.]*\) s$/\1/p' <<<"$err")
    write=$(least "$(sed -n 's/^checkpoint: .*, written in \([0-9.]*\) s$/\1/p' <<<"$err")" "$write")
    err=$("$runner" --resume "$work/run/world.ecosim" -t "$t" 2>&1 >/dev/null)
    read=$(least "$(sed -n 's/^resumed from .* checked in \([0-9.]*\) s)$/\1/p' <<<"$err")" "$read")
  done
  printf '%-4s %6s %8s %12s %10s %10s\n' "$k" "$t" "$agents" "$bytes" "$write" "$read"
done
