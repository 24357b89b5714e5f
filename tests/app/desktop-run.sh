#!/usr/bin/env bash
# The real ecosim on a real X server (Xvfb), with openbox as its window manager or with
# none, on a screen of the given size:
# - it opens maximised (by the window manager, or by itself where there is none), starts
#   from its command line once it has its size, and its records equal ecosim-run's for the
#   tick count it reports, whether it ends at a tick limit (--ticks) or is closed in the
#   middle of a run (by the window manager's close, or by SIGTERM without one);
# - the README's and the manual's window commands, typed as they stand, start their runs;
# - studied as a user would, through the real pointer and keys (xdotool), with openbox on
#   the smallest screen and on a screen at twice the scale: an agent selected, the window
#   stays maximised with its status bar on the screen; magnified, a click places an agent
#   where the pointer is; Start during the run asks first, kept the run goes on, ended it
#   gives its closing report;
# - pictures of the screen are left in PICTURES (screen-WxH-openbox.png, study-...) to be
#   seen.
# SCALE, 1 unless given, is the screen's scale factor (QT_SCALE_FACTOR).
# Exits 77 (skipped) when Xvfb, openbox or the X tools are missing.
#
# Usage: desktop-run.sh SOURCE_DIR ECOSIM ECOSIM_RUN WIDTHxHEIGHT openbox|none PICTURES [SCALE]
set -uo pipefail
source_dir=$(realpath "${1:?usage: desktop-run.sh SOURCE_DIR ECOSIM ECOSIM_RUN WxH openbox|none PICTURES [SCALE]}")
ecosim=$(realpath "${2:?}")
runner=$(realpath "${3:?}")
screen=${4:?}
manager=${5:?}
pictures=${6:?}
scale=${7:-1}
name=desktop-$screen-$manager
((scale > 1)) && name+=-x$scale
export QT_SCALE_FACTOR=$scale

for tool in xwininfo import wmctrl xdotool convert; do
  command -v "$tool" >/dev/null || { echo "$name: skipped, $tool is missing"; exit 77; }
done
# On a desktop of its own first.
if [[ -z ${ECOSIM_DESKTOP:-} ]]; then
  exec bash "$source_dir/scripts/with-desktop.sh" "$screen" "$manager" bash "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ecosim-desktop-run-XXXXXX")
window_pid=""
# A window left by a failed check goes with the test.
trap '[[ -n $window_pid ]] && kill -KILL "$window_pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "$name: $*" >&2
  exit 1
}

# The id of the window named FormRL, once it is mapped.
window_id() {
  xwininfo -root -tree 2>/dev/null | awk '/"FormRL"/ { print $1; exit }'
}

# Runs the window in the folder $1 with the arguments after it, in the background.
start_window() {
  local folder=$1
  shift
  mkdir -p "$folder"
  (cd "$folder" && exec "$@") >"$folder/window.log" 2>&1 &
  window_pid=$!
}

# Waits (a minute at most) until the run of the window in $1 has written records.
wait_for_records() {
  for _ in $(seq 600); do
    compgen -G "$1/Program_Data/SwarmData_*.txt" >/dev/null && return 0
    kill -0 "$window_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits for the window to end, within a minute; its exit status.
wait_window() {
  for _ in $(seq 600); do
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$window_pid" 2>/dev/null && { kill -KILL "$window_pid"; fail "the window did not end"; }
  wait "$window_pid"
}

# The closing report of the window in $1 names the tick it stopped after and the ecosim-run
# command of the run: that command, run here, writes the same records.
check_same_records() {
  local folder=$1 command
  grep -q "^ecosim: the run stopped after main tick [0-9]*;" "$folder/window.log" ||
    fail "no closing report in $folder: $(cat "$folder/window.log")"
  command=$(sed -n 's/^ecosim: the same run without a window: ecosim-run //p' "$folder/window.log")
  [[ -n $command ]] || fail "no ecosim-run command in the closing report"
  if grep -q "will not give the same records" "$folder/window.log"; then
    fail "the run is said not to repeat: $(cat "$folder/window.log")"
  fi
  mkdir -p "$folder/runner"
  # The command as printed: words without quotes.
  # shellcheck disable=SC2086
  "$runner" $command --data-dir "$folder/runner" --quiet || fail "ecosim-run $command failed"
  diff -r "$folder/Program_Data" "$folder/runner/Program_Data" >"$folder/diff.txt" ||
    fail "the window's records differ from ecosim-run $command: $(head -5 "$folder/diff.txt")"
  echo "$name: same records as ecosim-run $command"
}

# The window fills the screen: maximised by the manager, or sized to the screen itself.
check_maximised() {
  local id=$1 geometry width height
  if [[ $manager == openbox ]]; then
    local state
    state=$(xprop -id "$id" _NET_WM_STATE)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] ||
      fail "the window is not maximised: $state"
  else
    geometry=$(xwininfo -id "$id")
    width=$(awk '/Width:/ { print $2 }' <<<"$geometry")
    height=$(awk '/Height:/ { print $2 }' <<<"$geometry")
    [[ ${width}x$height == "$screen" ]] || fail "the window is ${width}x$height on a $screen screen"
  fi
}

world=(--algorithm q-learning --seed 42 --start --world 1000x700)

# 1. Stopped by its tick limit, at the fastest speed.
start_window "$work/limit" "$ecosim" "${world[@]}" --speed max --ticks 600
wait_window || fail "the run to its tick limit ended with status $?: $(cat "$work/limit/window.log")"
grep -q "stopped after main tick 600;" "$work/limit/window.log" ||
  fail "not stopped at the tick limit: $(cat "$work/limit/window.log")"
check_same_records "$work/limit"

# 2. Closed in the middle of a run at 10x, as a user or the session would: a picture first.
start_window "$work/closed" "$ecosim" "${world[@]}" --speed 10x
wait_for_records "$work/closed" || fail "no records: $(cat "$work/closed/window.log")"
sleep 2
id=$(window_id)
[[ -n $id ]] || fail "no window named FormRL"
check_maximised "$id"
mkdir -p "$pictures"
import -window root "$pictures/screen-$screen-$manager.png" || fail "no picture of the screen"
if [[ $manager == openbox ]]; then
  wmctrl -c FormRL || fail "wmctrl cannot close the window"
  wait_window || fail "closed by the window manager, the window ended with status $?"
else
  kill -TERM "$window_pid"
  wait_window
  status=$?
  ((status == 128 + 15)) || fail "stopped by SIGTERM, the window ended with status $status"
fi
check_same_records "$work/closed"

# 3. The documents' window commands as they stand, each in a folder of its own: the run
#    starts (no window too small for its world) and reports its tick when stopped.
if [[ $manager == openbox && $screen == 1366x768 ]]; then
  mkdir -p "$work/bin"
  ln -s "$ecosim" "$work/bin/ecosim"
  i=0
  for command in "ecosim --algorithm q-learning --seed 42 --start" \
                 "ecosim -a actor-critic --beta 0.3 -s 7 --speed 5x --start"; do
    i=$((i + 1))
    # shellcheck disable=SC2086
    start_window "$work/doc$i" env PATH="$work/bin:$PATH" $command
    wait_for_records "$work/doc$i" || fail "$command: no run: $(cat "$work/doc$i/window.log")"
    kill -TERM "$window_pid"
    wait_window
    grep -q "^ecosim: the run stopped after main tick [1-9][0-9]*;" "$work/doc$i/window.log" ||
      fail "$command: $(cat "$work/doc$i/window.log")"
    echo "$name: ran: $command"
  done
  # run-window.sh opens the window of this build; its set-up scripts have run already.
  # Started from another folder, the window runs there; from the sources, in the build's
  # runs/, its records out of the sources.
  mkdir -p "$work/source/scripts" "$work/build/app"
  ln -s "$source_dir/scripts/run-window.sh" "$work/source/scripts/"
  for done_before in install-deps.sh build.sh; do
    ln -s "$source_dir/tests/docs/built-already.sh" "$work/source/scripts/$done_before"
  done
  ln -s "$ecosim" "$work/build/app/ecosim"
  start_window "$work/script" env ECOSIM_BUILD_DIR="$work/build" "$work/source/scripts/run-window.sh"
  for _ in $(seq 600); do
    [[ -n $(window_id) ]] && break
    sleep 0.1
  done
  [[ -n $(window_id) ]] || fail "run-window.sh: no window: $(cat "$work/script/window.log")"
  kill -TERM "$window_pid"
  wait_window
  start_window "$work/source" env ECOSIM_BUILD_DIR="$work/build" \
    "$work/source/scripts/run-window.sh" -a q-learning -s 3 --start
  wait_for_records "$work/build/runs" ||
    fail "run-window.sh in the sources: no records in build/runs: $(cat "$work/source/window.log")"
  kill -TERM "$window_pid"
  wait_window
  [[ ! -e $work/source/Program_Data && ! -e $work/source/Run_Tables ]] ||
    fail "run-window.sh left records in the sources"
  echo "$name: ran: ./scripts/run-window.sh, in a folder and in the sources"
fi
# 4. Studied through the real pointer and keys, on the smallest screen and at twice the
#    scale: the window stays maximised, its status bar on the screen, whatever is selected.
if [[ $manager == openbox && ($screen == 1366x768 || $scale != 1) ]]; then
  study_picture() { import -window "$id" "$1" || fail "no picture of the window"; }
  # The first pixel in the world (below the menus and the strip, above the status bar, left
  # of the docks) of a colour matching $2 (a regular expression of
  # ImageMagick's #RRGGBB), as "X Y" in the window.
  find_in_world() {
    local top=$((145 * scale)) bottom=$((40 * scale)) docks=$((390 * scale))
    convert "$1" -crop "$((window_width - docks))x$((window_height - top - bottom))+0+$top" +repage txt:- |
      awk -v top="$top" -v colour="$2" 'NR > 1 && $3 ~ colour { split($1, at, /[,:]/); print at[1], at[2] + top; exit }'
  }
  # Whether the window's picture is white in the square of side $4 around ($2, $3).
  white_around() {
    [[ $(convert "$1" -crop "$4x$4+$(($2 - $4 / 2))+$(($3 - $4 / 2))" +repage -format '%[fx:minima==1]' info:) == 1 ]]
  }
  # The window still fills its screen's work area, and asks for no more than it: its
  # status bar is on the screen.
  check_on_screen() {
    check_maximised "$id"
    local area minimum bottom
    area=$(xprop -root _NET_WORKAREA | awk -F'[=,]' '{ print $4 + 0, $5 + 0 }')
    minimum=$(xprop -id "$id" WM_NORMAL_HINTS | awk '/minimum size/ { print $5, $7 }')
    read -r area_width area_height <<<"$area"
    read -r least_width least_height <<<"$minimum"
    ((least_width <= area_width && least_height <= area_height)) ||
      fail "$1: the window asks for ${least_width}x$least_height on a work area of ${area_width}x$area_height"
    bottom=$(xwininfo -id "$id" | awk '/Absolute upper-left Y:/ { y = $4 } /Height:/ { h = $2 } END { print y + h }')
    ((bottom <= ${screen#*x})) || fail "$1: the window reaches down to $bottom, past the screen"
  }
  # The window's pixels of a control of the strip, from its place in screen pixels.
  strip_point() { echo "$(($1 * scale)) $(($2 * scale))"; }

  start_window "$work/study" "$ecosim" -a q-learning -s 42 --speed 2x --start
  wait_for_records "$work/study" || fail "study: no run: $(cat "$work/study/window.log")"
  id=$(window_id)
  [[ -n $id ]] || fail "study: no window named FormRL"
  read -r window_width window_height < <(xwininfo -id "$id" |
    awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  xdotool key --window "$id" space  # Pause
  sleep 1
  study_picture "$work/paused.png"
  # An agent of any behaviour's colour but white (Hide).
  read -r x y < <(find_in_world "$work/paused.png" '^#(FF0000|FFFF00|0000FF|00FFFF|FF00FF|800080|808000|808080)$')
  [[ -n ${x:-} ]] || fail "study: no agent to be seen in the world"
  xdotool mousemove --window "$id" "$x" "$y" click 1
  sleep 1
  study_picture "$pictures/study-$screen-x$scale-selected.png"
  # The inspector's ring around it.
  convert "$pictures/study-$screen-x$scale-selected.png" -crop "$((40 * scale))x$((40 * scale))+$((x - 20 * scale))+$((y - 20 * scale))" +repage txt:- |
    awk 'NR > 1 { gsub(/[()]/, "", $2); split($2, c, ","); if (c[1] > 220 && c[2] > 90 && c[2] < 170 && c[3] < 60) found = 1 } END { exit !found }' ||
    fail "study: the agent at $x,$y is not outlined as selected"
  check_on_screen "an agent selected"
  echo "$name: an agent selected through the pointer; the window stays maximised"

  # Magnified twice, an agent placed where the pointer is, on a spot of white.
  xdotool key --window "$id" ctrl+2
  sleep 1
  read -r ax ay < <(strip_point 170 34)  # Add Agent
  xdotool mousemove --window "$id" "$ax" "$ay" click 1
  sleep 0.5
  study_picture "$work/magnified.png"
  find_white_spot() {
    local x y
    for ((y = 200 * scale; y < window_height - 60 * scale; y += 37 * scale)); do
      for ((x = 40 * scale; x < window_width - 420 * scale; x += 53 * scale)); do
        if white_around "$1" "$x" "$y" $((24 * scale)); then
          echo "$x $y"
          return
        fi
      done
    done
  }
  read -r px py < <(find_white_spot "$work/magnified.png")
  [[ -n ${py:-} ]] || fail "study: no white spot in the magnified world"
  xdotool mousemove --window "$id" "$px" "$py" click 1
  sleep 1
  study_picture "$pictures/study-$screen-x$scale-magnified.png"
  [[ $(convert "$pictures/study-$screen-x$scale-magnified.png" -format "%[hex:p{$px,$py}]" info:) == 0000FF* ]] ||
    fail "study: no agent drawn where the pointer placed it at $px,$py"
  check_on_screen "magnified"
  echo "$name: magnified, an agent placed where the pointer was"

  # Start during the run asks first; kept, the run goes on; ended, it reports.
  read -r sx sy < <(strip_point 418 34)  # Start Ecosystem
  # Presses Start and answers its question with the keys $1, once it is on the screen.
  ask_start() {
    local question
    xdotool mousemove --window "$id" "$sx" "$sy" click 1
    question=$(timeout 10 xdotool search --sync --onlyvisible --name '^Start a New Run\?$' | head -1)
    [[ -n $question ]] || fail "study: Start during the run asked nothing"
    xdotool windowactivate --sync "$question" key "$1"
    for _ in $(seq 50); do
      xdotool search --onlyvisible --name '^Start a New Run\?$' >/dev/null || return 0
      sleep 0.1
    done
    fail "study: the question stayed after $1"
  }
  ask_start Escape  # Keep the Run
  sleep 1
  grep -q "the run stopped" "$work/study/window.log" && fail "study: kept, the run ended anyway"
  ask_start alt+s  # Start Again
  for _ in $(seq 50); do
    grep -q "^ecosim: the run stopped after main tick [0-9]*;" "$work/study/window.log" && break
    sleep 0.1
  done
  grep -q "^ecosim: the run stopped after main tick [0-9]*;" "$work/study/window.log" ||
    fail "study: the run ended by Start gave no closing report: $(cat "$work/study/window.log")"
  check_on_screen "after the question"
  wmctrl -c FormRL || fail "wmctrl cannot close the window"
  wait_window || fail "study: the window ended with status $?"
  (($(grep -c "^ecosim: the run stopped" "$work/study/window.log") == 2)) ||
    fail "study: not a report for each run: $(cat "$work/study/window.log")"
  echo "$name: Start during the run asked first, and reported the run it ended"
fi
echo "$name: ok"
