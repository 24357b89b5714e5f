#!/usr/bin/env bash
# Runs a command on a desktop of its own: a virtual X screen (Xvfb, on a display number it
# picks free, so that several can run at once) with openbox as its window manager, or with
# none; both are stopped when the command ends. The command finds DISPLAY set, and
# ECOSIM_DESKTOP=openbox or none; its exit status is this script's.
#   scripts/with-desktop.sh WIDTHxHEIGHT openbox|none COMMAND [ARGUMENT ...]
# Exits 77 when Xvfb or openbox is missing (scripts/install-deps.sh installs both).
set -uo pipefail
usage="usage: $0 WIDTHxHEIGHT openbox|none COMMAND [ARGUMENT ...]"
screen=${1:?$usage}
manager=${2:?$usage}
shift 2
(($# > 0)) || { echo "$usage" >&2; exit 2; }
[[ $manager == openbox || $manager == none ]] || { echo "$usage" >&2; exit 2; }

needed=(Xvfb xprop)
[[ $manager == openbox ]] && needed+=(openbox)
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ecosim-desktop-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the display number it chose to the descriptor.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 100); do
  display=$(cat "$work/display")
  [[ -n $display ]] && break
  sleep 0.1
done
if [[ -z $display ]]; then
  echo "$0: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
  exit 1
fi
export DISPLAY=:$display ECOSIM_DESKTOP=$manager
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

# The screen takes connections a moment after it names its display on a busy machine.
for _ in $(seq 300); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.1
done

if [[ $manager == openbox ]]; then
  # Up once it has announced itself: the root names its check window, which names it.
  # An openbox that could not reach the screen yet is started again, up to three times.
  announced=""
  for _ in 1 2 3; do
    openbox >"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    pids+=($openbox_pid)
    for _ in $(seq 300); do
      check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
      if [[ -n $check ]] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q Openbox; then
        announced=yes
        break
      fi
      kill -0 "$openbox_pid" 2>/dev/null || break
      sleep 0.1
    done
    [[ -n $announced ]] && break
  done
  if [[ -z $announced ]]; then
    echo "$0: openbox did not announce itself: $(cat "$work/openbox.log")" >&2
    exit 1
  fi
fi

"$@"
