#!/usr/bin/env bash
# The fast paths against the reference paths, and the fast path at scale, side by side in
# one run. Usage: bench/scale.sh PATH/TO/ecosim-run [TICKS_COMPARED] [TICKS_SCALED]
#
# 1. Fast against reference (--reference: sensing, swarm forming, contacts, removals,
#    controller copies, the ethogram measure and record writing all in their straightforward
#    forms), records on, every algorithm, in the standard world (1000 x 700) and in a world
#    of 4 x 4 standard tiles (--scale 4, 432 agents at the start): ticks per second of each
#    form and their ratio; the record files of the two must be identical. Each world runs
#    for its own number of ticks (TICKS_COMPARED, "K:TICKS ...").
# 2. The fast path in scaled worlds of K x K standard tiles, K = 1, 6, 19, 61, with and
#    without records: ticks per second, nanoseconds per agent-tick and peak resident memory.
#    Each size runs for its own number of ticks (TICKS_SCALED, "K:TICKS ..."), long enough
#    that creating the record files of the first swarms, once per swarm, is not most of it;
#    the files made are counted.
#
# 3. Threads (--threads N, N from THREADS, "1 2 4 8 15" unless set) in scaled worlds
#    (TICKS_THREADS, "19:200 61:100" unless given), records on, e-greedy and the
#    algorithms in THREAD_ALGORITHMS: ticks per second and the speed-up over one thread;
#    every record file must be that of the run with one thread. The trace of every tick is
#    compared in runs of their own (a tenth of the ticks, at least 5), since writing it
#    costs more than a tick of a large world: its digest must be that of one thread's.
#
# Every figure is the best of REPEATS runs (3 unless set in the environment), the forms
# compared alternating: on a shared machine a run is only ever slowed by the others.
# Usage: scale.sh PATH/TO/ecosim-run [TICKS_COMPARED] [TICKS_SCALED] [TICKS_THREADS]
# (an empty "" leaves that section out).
set -euo pipefail
runner=${1:?usage: scale.sh PATH/TO/ecosim-run [TICKS_COMPARED] [TICKS_SCALED] [TICKS_THREADS]}
ticksCompared=${2-"1:10000 4:200"}
ticksScaled=${3-"1:3000 4:1000 6:400 19:200 61:100"}
ticksThreads=${4-"19:200 61:100"}
read -r -a threadCounts <<<"${THREADS:-1 2 4 8 15}"
repeats=${REPEATS:-3}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mapfile -t algorithms < <("$(dirname "$0")/../scripts/algorithm-names.sh" "$runner")

field() { sed -n "s/.*$2=\([0-9.a-z]*\).*/\1/p" <<<"$1"; }
least() { awk -v a="$1" -v b="$2" 'BEGIN{print (b == "" || a < b) ? a : b}'; }

for entry in $ticksCompared; do
  k=${entry%%:*}; ticks=${entry#*:}
  echo "== fast against reference, $k x $k tiles of 1000 x 700, records on, $ticks ticks, seed 1, best of $repeats"
  printf '%-16s %12s %12s %8s %s\n' algorithm "reference/s" "fast/s" ratio files
  for a in "${algorithms[@]}"; do
    ref=""; fast=""; same=identical
    for ((i = 1; i <= repeats; ++i)); do
      mkdir -p "$work/ref-$a" "$work/fast-$a"
      out=$("$runner" --algorithm "$a" --seed 1 --ticks "$ticks" --scale "$k" --data-dir "$work/ref-$a" --reference)
      [[ $(field "$out" paths) == reference ]] || { echo "--reference did not reach the world: $out"; exit 1; }
      ref=$(least "$(field "$out" seconds)" "$ref")
      out=$("$runner" --algorithm "$a" --seed 1 --ticks "$ticks" --scale "$k" --data-dir "$work/fast-$a")
      fast=$(least "$(field "$out" seconds)" "$fast")
      diff -rq "$work/ref-$a/Program_Data" "$work/fast-$a/Program_Data" >/dev/null || same=DIFFER
      rm -rf "$work/ref-$a" "$work/fast-$a"
    done
    awk -v a="$a" -v t="$ticks" -v r="$ref" -v f="$fast" -v same="$same" \
      'BEGIN{printf "%-16s %12.0f %12.0f %8.1f %s\n", a, t/r, t/f, r/f, same}'
  done
  echo
done

[[ -z $ticksScaled ]] || {
  echo "== fast path, K x K tiles of 1000 x 700, e-greedy, seed 1, best of $repeats"
  printf '%-4s %6s %-8s %8s %10s %14s %12s %8s\n' K ticks records agents "ticks/s" \
    "ns/agent-tick" "peak RSS MB" files
}
for entry in $ticksScaled; do
  k=${entry%%:*}; ticks=${entry#*:}
  declare -A best=() rss=() agents=() files=()
  for ((i = 1; i <= repeats; ++i)); do
    for records in on off; do
      flags=(); [[ $records == off ]] && flags=(--no-records)
      mkdir -p "$work/k$k"
      out=$( { /usr/bin/time -f 'rss=%M' "$runner" --algorithm e-greedy --seed 1 --ticks "$ticks" \
               --scale "$k" --data-dir "$work/k$k" "${flags[@]}"; } 2>&1 )
      best[$records]=$(least "$(field "$out" seconds)" "${best[$records]:-}")
      # The same run each time: its population and files do not change, its memory barely.
      agents[$records]=$(field "$out" agents)
      rss[$records]=$(field "$out" rss)
      # Without records there is no Program_Data to count in.
      files[$records]=$( { find "$work/k$k/Program_Data" -type f 2>/dev/null || true; } | wc -l)
      rm -rf "$work/k$k"
    done
  done
  for records in on off; do
    # Agents at the end of the run stand for the run's mean population: it changes slowly.
    awk -v k="$k" -v t="$ticks" -v rec="$records" -v a="${agents[$records]}" -v s="${best[$records]}" \
        -v r="${rss[$records]}" -v n="${files[$records]}" \
      'BEGIN{printf "%-4s %6s %-8s %8s %10.1f %14.0f %12.0f %8s\n", k, t, rec, a, t/s, s*1e9/(a*t), r/1024, n}'
  done
  unset best rss agents files
done

[[ -z $ticksScaled ]] || echo
read -r -a threadAlgorithms <<<"${THREAD_ALGORITHMS:-e-greedy}"
[[ -z $ticksThreads ]] || {
  echo "== threads, K x K tiles of 1000 x 700, records on, seed 1, best of $repeats"
  printf '%-16s %-4s %6s %8s %10s %9s %s\n' algorithm K ticks threads "ticks/s" speed-up \
    "records, trace"
}
for algorithm in "${threadAlgorithms[@]}"; do
  for entry in $ticksThreads; do
    k=${entry%%:*}; ticks=${entry#*:}
    traced=$((ticks / 10 > 5 ? ticks / 10 : 5))
    declare -A best=() same=() trace=()
    for ((i = 1; i <= repeats; ++i)); do
      for n in "${threadCounts[@]}"; do
        mkdir -p "$work/t$n"
        out=$("$runner" --algorithm "$algorithm" --seed 1 --ticks "$ticks" --scale "$k" \
                --threads "$n" --data-dir "$work/t$n")
        [[ $(field "$out" threads) == "$n" ]] || { echo "--threads did not reach the world: $out"; exit 1; }
        best[$n]=$(least "$(field "$out" seconds)" "${best[$n]:-}")
        if [[ $n != "${threadCounts[0]}" ]]; then
          # The records and the run's tables; the manifest names its folder and its times.
          for part in Program_Data Run_Tables; do
            diff -rq "$work/t${threadCounts[0]}/$part" "$work/t$n/$part" >/dev/null || same[$n]=DIFFER
          done
        fi
      done
      for n in "${threadCounts[@]}"; do rm -rf "$work/t$n"; done
    done
    for n in "${threadCounts[@]}"; do
      mkdir -p "$work/trace$n"
      "$runner" --algorithm "$algorithm" --seed 1 --ticks "$traced" --scale "$k" --threads "$n" \
        --data-dir "$work/trace$n" --trace "$work/trace$n/trace" -q
      trace[$n]=$(md5sum <"$work/trace$n/trace")
      rm -rf "$work/trace$n"
      [[ ${trace[$n]} == "${trace[${threadCounts[0]}]}" ]] || same[$n]=DIFFER
    done
    for n in "${threadCounts[@]}"; do
      awk -v a="$algorithm" -v k="$k" -v t="$ticks" -v n="$n" -v s="${best[$n]}" \
          -v one="${best[${threadCounts[0]}]}" -v same="${same[$n]:-identical}" \
        'BEGIN{printf "%-16s %-4s %6s %8s %10.1f %9.2f %s\n", a, k, t, n, t/s, one/s, same}'
    done
    unset best same trace
  done
done
