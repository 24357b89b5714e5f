#!/usr/bin/env bash
# The sanitizer build: AddressSanitizer with LeakSanitizer, and UndefinedBehaviorSanitizer
# (-DECOSIM_SANITIZE=ON), in build-sanitize/ (build-sanitize-core/ with --quick; or
# $ECOSIM_SANITIZE_BUILD_DIR). Builds it,
# makes sure LeakSanitizer does report a leak on this machine, runs the whole test suite
# under the sanitizers, then soaks ecosim-run: each built-in algorithm for TICKS main
# ticks (default 20000) from one fixed seed. Any report of a sanitizer fails the script.
#
# Usage: scripts/sanitize.sh [--quick] [TICKS]
#   --quick   the core only (no Qt: neither the window nor its tests) and, unless TICKS is
#             given, a soak of 1000 ticks; what CI runs.
# The compiler is the system's c++ unless CXX names another (clang++ works as well).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
quick=0
if [[ ${1:-} == --quick ]]; then
  quick=1
  shift
fi
ticks=${1:-$((quick ? 1000 : 20000))}
if ! [[ $ticks =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [--quick] [TICKS]" >&2
  exit 2
fi
seed=20260101
if ((quick)); then
  build=${ECOSIM_SANITIZE_BUILD_DIR:-$here/build-sanitize-core}
  app=OFF
else
  build=${ECOSIM_SANITIZE_BUILD_DIR:-$here/build-sanitize}
  app=ON
fi

"$here/scripts/install-deps.sh"
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DECOSIM_SANITIZE=ON \
    -DECOSIM_BUILD_APP=$app >/dev/null
fi
cmake --build "$build"

# Every finding is fatal; leaks are looked for at every exit.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$here/scripts/sanitize-qt.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

# LeakSanitizer does not work everywhere (under ptrace, for one); a leak it cannot see would
# pass for none. Build a program that leaks, with the same compiler and flags, and demand
# the report.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
probe=$build/leak-probe
printf '#include <cstdlib>\nvoid* volatile kept;\nint main() { kept = std::malloc(64); kept = nullptr; }\n' \
  >"$probe.cpp"
"$compiler" -g -fsanitize=address,undefined "$probe.cpp" -o "$probe"
if "$probe" >"$probe.log" 2>&1 || ! grep -q "LeakSanitizer: detected memory leaks" "$probe.log"; then
  cat "$probe.log" >&2
  echo "LeakSanitizer is not active here: a deliberate leak went unreported." >&2
  exit 1
fi
echo "LeakSanitizer is active: a deliberate leak was reported."

echo "== The test suite under the sanitizers"
skipped=()
if ((quick)); then
  # The packaging and document checks: they test the installed files, and some of them the
  # Qt parts that this build leaves out.
  skipped=(-E '^(doc_commands_|man_page|debian_package|install_prefix|slurm_job_array)')
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "${skipped[@]}"

echo "== Soak: every algorithm, $ticks ticks, seed $seed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for algorithm in $("$here/scripts/algorithm-names.sh" "$build/runner/ecosim-run"); do
  mkdir -p "$work/$algorithm"
  started=$(date +%s)
  status=0
  "$build/runner/ecosim-run" --algorithm "$algorithm" --seed "$seed" --ticks "$ticks" \
    --data-dir "$work/$algorithm" >"$work/$algorithm.log" 2>&1 || status=$?
  summary=$(grep -o 'ticks=[0-9]* objects=[0-9]* agents=[0-9]*' "$work/$algorithm.log" || true)
  echo "algorithm $algorithm: status $status, ${summary:-no summary}, $(($(date +%s) - started)) s"
  if ((status != 0)) || [[ $summary != "ticks=$ticks "* ]]; then
    tail -n 30 "$work/$algorithm.log" >&2
    failed=1
  fi
  rm -rf "${work:?}/$algorithm"
done
if ((failed)); then
  echo "The soak failed." >&2
  exit 1
fi
echo "Soak passed: 12 algorithms x $ticks ticks under the sanitizers."
