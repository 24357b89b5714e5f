#!/usr/bin/env bash
# Builds the ethogram table fuzzer (clang, libFuzzer, address and undefined-behaviour
# sanitizers) in build-fuzz/ (or $ECOSIM_FUZZ_BUILD_DIR) and runs it for SECONDS (default
# 60) from the seed corpus in fuzz/corpus/ethogram; prints the number of executions.
# Inputs it finds go to the build folder's own corpus, never into the committed seeds.
# Needs clang++ and libFuzzer's runtime (Debian: libclang-rt-14-dev).
set -euo pipefail
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "usage: $0 [SECONDS]   (a whole number of seconds above 0; default 60)" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ECOSIM_FUZZ_BUILD_DIR:-$here/build-fuzz}
compiler=${ECOSIM_FUZZ_CXX:-clang++}

if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
fi
if ! cmake --build "$build" --target ethogram_table_fuzzer >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "The fuzzer did not build; libFuzzer's runtime may be missing (libclang-rt-14-dev)." >&2
  exit 1
fi

corpus=$build/corpus
mkdir -p "$corpus"
cp "$here"/fuzz/corpus/ethogram/* "$corpus"/

log=$build/fuzz.log
status=0
# -timeout: an input that takes seconds is a hang; -max_len: about a thousand rows.
"$build/ethogram_table_fuzzer" -max_total_time="$seconds" -timeout=5 -max_len=32768 \
  -dict="$here/fuzz/ethogram.dict" -print_final_stats=1 -artifact_prefix="$build/" "$corpus" >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
if ((status != 0)); then
  tail -n 40 "$log" >&2
  echo "The fuzzer stopped on a fault (exit $status); the input is in $build/." >&2
fi
echo "executions: ${executions:-unknown}"
exit "$status"
