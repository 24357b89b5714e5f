#!/usr/bin/env bash
# The disk a sweep takes, with every kind of record file kept and with only what is asked:
# a sweep of every built-in algorithm over SEEDS seeds for TICKS ticks of the standard world,
# made twice. Prints the bytes of each kind of file per run and per tick (the rates the
# sweep's disk estimate uses), the whole folders' sizes, and the sweep's own estimates.
# Usage: bench/record-sizes.sh PATH/TO/ecosim-run [SEEDS] [TICKS] [KEPT]
set -euo pipefail
runner=${1:?usage: record-sizes.sh PATH/TO/ecosim-run [SEEDS] [TICKS] [KEPT]}
seeds=${2:-4}
ticks=${3:-5000}
kept=${4:-swarm}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

for records in swarm,rms,ethogram "$kept"; do
  out=$work/$records
  estimate=$("$runner" sweep -a all -s "1-$seeds" -o "$out" --records "$records" -- --ticks "$ticks" 2>&1 |
    sed -n 's/.*about \([^(]*\) on disk.*/\1/p')
  runs=$(find "$out" -name run.json | wc -l)
  echo "--records $records: $runs runs of $ticks ticks, estimated $estimate"
  for kind in SwarmData RMS Ethogram; do
    bytes=$(find "$out" -name "${kind}_*.txt" -printf '%s\n' | awk '{s += $1} END {print s + 0}')
    echo "  $kind files: $bytes bytes, $((bytes / runs)) per run, $((bytes / runs / ticks)) per tick"
  done
  bytes=$(find "$out" -path '*Run_Tables/*' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
  echo "  run tables: $bytes bytes, $((bytes / runs / ticks)) per run and tick"
  echo "  whole folder: $(du -sb "$out" | cut -f1) bytes, $(du -sk "$out" | cut -f1) KiB on disk"
done
