#!/usr/bin/env bash
# Builds the checkpoint fuzzer (clang, libFuzzer, address and undefined-behaviour
# sanitizers) in build-fuzz/ (or $ECOSIM_FUZZ_BUILD_DIR) and runs WORKERS processes
# (default 1) for SECONDS (default 60) from the seed corpus in fuzz/corpus/checkpoint: real
# checkpoints of several algorithms, a few ticks into small worlds. The harness makes each
# input's checksums right, so every change reaches the world's values. Prints the number
# of executions. Inputs it finds go to the build folder's own corpus, never into the
# committed seeds; a fault leaves its input in the build folder.
# Needs clang++ and libFuzzer's runtime (Debian: libclang-rt-14-dev).
set -euo pipefail
seconds=${1:-60}
workers=${2:-1}
if ! [[ $seconds =~ ^[0-9]+$ && $workers =~ ^[0-9]+$ ]] || ((seconds == 0 || workers == 0)); then
  echo "usage: $0 [SECONDS [WORKERS]]   (whole numbers above 0; default 60 and 1)" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ECOSIM_FUZZ_BUILD_DIR:-$here/build-fuzz}
compiler=${ECOSIM_FUZZ_CXX:-clang++}

if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
fi
# The byte sweep (checkpoint_sweep) is built beside it.
if ! cmake --build "$build" --target checkpoint_fuzzer checkpoint_sweep >"$build/checkpoint-build.log" 2>&1; then
  cat "$build/checkpoint-build.log" >&2
  echo "The fuzzer did not build; libFuzzer's runtime may be missing (libclang-rt-14-dev)." >&2
  exit 1
fi

corpus=$build/checkpoint-corpus
mkdir -p "$corpus"
cp "$here"/fuzz/corpus/checkpoint/* "$corpus"/

logs=$build/checkpoint-logs
rm -rf "$logs"
mkdir -p "$logs"
status=0
# -max_len: the largest seed is about 60 KB; -timeout: an input takes milliseconds, and five
# minutes is a hang even on a machine that other work stalls for a minute at a time.
(cd "$logs" && "$build/checkpoint_fuzzer" -max_total_time="$seconds" -timeout=300 -max_len=131072 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/" \
  -workers="$workers" -jobs="$workers" "$corpus" >"$logs/main.log" 2>&1) || status=$?

executions=0
# With several jobs each has its own log, and the main log repeats their final figures.
counted=("$logs"/fuzz-*.log)
[[ -f ${counted[0]} ]] || counted=("$logs"/main.log)
for log in "${counted[@]}"; do
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  executions=$((executions + ${n:-0}))
done
for log in "$logs"/*.log; do
  if grep -q "ERROR: \|runtime error:\|checkpoint harness:" "$log"; then status=1; fi
done
if ((status != 0)); then
  for log in "$logs"/*.log; do
    if grep -q "ERROR: \|runtime error:\|checkpoint harness:" "$log"; then tail -n 40 "$log" >&2; fi
  done
  echo "The fuzzer stopped on a fault (exit $status); the input is in $build/." >&2
fi
echo "executions: $executions"
exit "$status"
