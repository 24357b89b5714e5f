#!/usr/bin/env bash
# What checkpoints cost, side by side in one run. Usage:
#   bench/checkpoint.sh PATH/TO/ecosim-run [TICKS] [SCALES]
#
# 1. Runs of the standard world with and without --checkpoint FILE --checkpoint-every 1000,
#    records on, TICKS main ticks (20000 unless given), for a classic algorithm, a
#    table-steered one and the slowest classic one: ticks per second of each and their ratio
#    (with / without; 1 is free). The two forms alternate, REPEATS runs of each (11 unless
#    set in the environment), each in a folder of its own; the best of each (on a shared
#    machine a run is only ever slowed by the others) and the median, and the median share
#    of a saving run's time that its ticks waited for the checkpoints, as the runner
#    reports it (the figure that the machine's noise moves least). Where valgrind is
#    installed, the same runs of IR_TICKS main ticks (20000 unless set) are also counted in
#    instructions (callgrind, every thread, user space), which the machine's other load
#    does not move: the figure to trust when the times scatter.
# 2. For each world of SCALES ("K:TICKS ...", "1:5000 19:200" unless given; K x K standard
#    tiles), a run to TICKS with a checkpoint at its end, then a resume from it that runs no
#    further: the checkpoint's size, the time to write it (its bytes made, written, flushed
#    to disk and renamed) and the time to read it (read, checked, loaded, and the record
#    files checked against it), as the runner reports them, best of REPEATS (at most 5).
set -euo pipefail
runner=${1:?usage: checkpoint.sh PATH/TO/ecosim-run [TICKS] [SCALES]}
ticks=${2:-20000}
scales=${3:-"1:5000 19:200"}
repeats=${REPEATS:-11}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

field() { sed -n "s/.*$2=\([0-9.a-z]*\).*/\1/p" <<<"$1"; }
most() { awk -v a="$1" -v b="$2" 'BEGIN{print (b == "" || a > b) ? a : b}'; }
least() { awk -v a="$1" -v b="$2" 'BEGIN{print (b == "" || a < b) ? a : b}'; }

# The median of the numbers given.
median() { tr ' ' '\n' <<<"$*" | grep . | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "== standard world, records on, $ticks ticks, seed 1, $repeats runs of each, alternating"
printf '%-16s %12s %12s %8s %12s %12s %8s %8s\n' algorithm "best/s" "saving/s" ratio "median/s" "saving/s" ratio "held %"
for a in q-learning rein-comp-rs tabular-sarsa; do
  plain=""; saved=""; plains=""; saveds=""; helds=""
  for ((i = 1; i <= repeats; ++i)); do
    # Each run in a new folder, all kept until the end: thousands of files deleted just
    # before a run make ext4 slow to make new ones, the more so while another thread syncs.
    mkdir -p "$work/$a-$i-plain" "$work/$a-$i-saving"
    out=$("$runner" -a "$a" --seed 1 -t "$ticks" -d "$work/$a-$i-plain" 2>/dev/null)
    rate=$(field "$out" ticks_per_second); plain=$(most "$rate" "$plain"); plains+=" $rate"
    out=$("$runner" -a "$a" --seed 1 -t "$ticks" -d "$work/$a-$i-saving" \
      --checkpoint "$work/$a-$i-saving/world.ecosim" --checkpoint-every 1000 2>"$work/err")
    rate=$(field "$out" ticks_per_second); saved=$(most "$rate" "$saved"); saveds+=" $rate"
    helds+=" $(sed -n 's/^checkpoints: .* \([0-9.]*\) % of its .*/\1/p' "$work/err")"
  done
  awk -v a="$a" -v p="$plain" -v s="$saved" -v mp="$(median $plains)" -v ms="$(median $saveds)" \
    -v h="$(median $helds)" \
    'BEGIN{printf "%-16s %12.0f %12.0f %8.3f %12.0f %12.0f %8.3f %8.1f\n", a, p, s, s/p, mp, ms, ms/mp, h}'
done
echo

if command -v valgrind >/dev/null; then
  ir_ticks=${IR_TICKS:-20000}
  instructions() {
    rm -rf "$work/run"; mkdir -p "$work/run"
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$runner" "$@" -d "$work/run" -q \
      2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  echo "== the same in instructions (callgrind, user space), $ir_ticks ticks"
  printf '%-16s %16s %16s %8s\n' algorithm without "every 1000" ratio
  for a in q-learning rein-comp-rs tabular-sarsa; do
    plain=$(instructions -a "$a" --seed 1 -t "$ir_ticks")
    saved=$(instructions -a "$a" --seed 1 -t "$ir_ticks" --checkpoint "$work/run/world.ecosim" \
      --checkpoint-every 1000)
    awk -v a="$a" -v p="$plain" -v s="$saved" 'BEGIN{printf "%-16s %16.0f %16.0f %8.4f\n", a, p, s, s/p}'
  done
  echo
fi

size_repeats=$((repeats < 5 ? repeats : 5))
echo "== a checkpoint's size and times, e-greedy, records on, seed 1, best of $size_repeats"
printf '%-4s %6s %8s %12s %10s %10s\n' K ticks agents bytes "write s" "read s"
for entry in $scales; do
  k=${entry%%:*}; t=${entry#*:}
  write=""; read=""; bytes=""; agents=""
  for ((i = 1; i <= size_repeats; ++i)); do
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
