#!/usr/bin/env bash
# Runs every command line that a document shows, so that the documents cannot drift from
# the programs.
#
# Which lines are commands: in Markdown, the lines of fenced code blocks that start with
# "$ "; in a manual page, the lines of the rendered page that start with "$ " (its
# examples). A fenced block that names a file of the sources after its language
# ("```toml docs/examples/x.toml") shows that file and must equal it. In Markdown, a fenced line that starts like a command (ecosim-run, build/,
# ./scripts/ ...) without "$ ", or such a command in an indented code block, is an error,
# and so is a document without any command.
#
# How they run: one after another, in the document's own scratch folder, with the programs
# installed from this build into a temporary prefix first on PATH, HOME in the scratch
# area, QT_QPA_PLATFORM=offscreen and no display. For a Markdown document the folder holds
# links to the repository's top level, with build/ this build, as its commands run from
# there; for a manual page it starts empty. A line fails the test when it exits with a
# status other than 0. Three kinds are run otherwise:
# - a window command (ecosim, build/app/ecosim, ./scripts/run-window.sh) without --version
#   or --help runs offscreen until its window is up (a process named ecosim in its
#   session), then WINDOW_SECONDS more: it passes when it is still running then (it is
#   stopped) or has exited with 0, and fails when it exited with another status; one with
#   --ticks, which ends by itself, is waited for (two minutes at most) and must exit with 0,
#   so that what it printed is whole for the lines after it however busy the machine is;
# - sbatch runs the job array's tasks one after another on this machine (stand-ins/sbatch);
# - ./scripts/test.sh, the whole test suite that this test belongs to, is not run here:
#   it is what CI runs (.ci/run), which is checked instead; and within the scripts that
#   the Markdown documents call, scripts/install-deps.sh and scripts/build.sh do nothing
#   (built-already.sh): the suite runs after both, on this build.
#
# Usage: doc-commands.sh SOURCE_DIR BUILD_DIR DOCUMENT
set -uo pipefail
source_dir=$(realpath "${1:?usage: doc-commands.sh SOURCE_DIR BUILD_DIR DOCUMENT}")
build_dir=$(realpath "${2:?}")
document=$(realpath "${3:?}")
name=$(basename "$document")
window_seconds=${WINDOW_SECONDS:-2}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/ecosim-doc-XXXXXX")
window_session=""
# A window left running when the test ends early is stopped with its session.
trap '[[ -n $window_session ]] && kill -TERM -- -"$window_session" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "$name: $*" >&2
  exit 1
}

# "LINE<tab>COMMAND" for every command line of the document.
extract() {
  case $document in
    *.md)
      awk -v command='^(\\$ )?((ecosim|ecosim-run|ecosim-plot|parallel|sbatch|cmake|cpack|mkdir)( |$)|build/|\\./scripts/|scripts/|bench/)' '
        /^[ \t]*```/ { fenced = !fenced; next }
        # An indented code block is not run: its commands must move into a fenced one.
        !fenced { if ($0 ~ /^    / && substr($0, 5) ~ command) print FNR "\tUNMARKED " $0; next }
        /^[ \t]*\$ / { line = $0; sub(/^[ \t]*\$ /, "", line); print FNR "\t" line; next }
        { line = $0; sub(/^[ \t]*/, "", line); if (line ~ command) print FNR "\tUNMARKED " $0 }
      ' "$document"
      ;;
    *)
      # The ASCII rendering: dashes and quotes as typed.
      LC_ALL=C MANWIDTH=250 man -l "$document" 2>/dev/null |
        awk '/^[ \t]*\$ / { line = $0; sub(/^[ \t]*\$ /, "", line); print FNR "\t" line }'
      ;;
  esac
}

# Files shown whole: each such block against its file.
if [[ $document == *.md ]]; then
  shown=$work/shown
  mkdir -p "$shown"
  awk -v dir="$shown" '
    /^```[a-z]+ [^ ]+$/ && !open { open = 1; n++; split($0, w, " "); names[n] = w[2]; next }
    /^```/ && open { open = 0; next }
    open { print > (dir "/" n) }
    END { for (i = 1; i <= n; i++) print i "\t" names[i] > (dir "/list") }
  ' "$document"
  if [[ -f $shown/list ]]; then
    while IFS=$'\t' read -r n file; do
      touch "$shown/$n"
      cmp -s "$shown/$n" "$source_dir/$file" ||
        fail "the block that shows $file is not that file: $(diff "$shown/$n" "$source_dir/$file" | head -n 5)"
    done <"$shown/list"
  fi
fi

commands=$(extract)
[[ -n $commands ]] || fail "no command line found (lines starting with '\$ ')"
if unmarked=$(grep $'^[0-9]*\tUNMARKED ' <<<"$commands"); then
  fail "a command shown in an indented code block, or in a fenced one without '\$ ' in front, which this test would not run:
$(sed 's/\tUNMARKED / /' <<<"$unmarked")"
fi

prefix=$work/prefix
if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cannot install the build into a temporary prefix"
fi

scratch=$work/scratch
mkdir -p "$scratch" "$work/home"
if [[ $document == *.md ]]; then
  for entry in "$source_dir"/* "$source_dir"/.ci; do
    case $(basename "$entry") in
      build | scripts) ;;
      *) ln -s "$entry" "$scratch/" ;;
    esac
  done
  ln -s "$build_dir" "$scratch/build"
  mkdir "$scratch/scripts"
  ln -s "$source_dir"/scripts/* "$scratch/scripts/"
  for done_before in install-deps.sh build.sh; do
    ln -sf "$here/built-already.sh" "$scratch/scripts/$done_before"
  done
fi

export PATH="$prefix/bin:$here/stand-ins:$PATH"
export HOME=$work/home
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY ECOSIM_BUILD_DIR

is_window_command() {
  local program=${1%% *}
  [[ $program == ecosim || $program == */ecosim || $program == ./scripts/run-window.sh ]] &&
    [[ " $1 " != *" --version "* && " $1 " != *" --help "* ]]
}

# True when a process named ecosim runs in the session $1.
window_up() {
  local stat fields sid
  for stat in /proc/[0-9]*/stat; do
    { read -r fields <"$stat"; } 2>/dev/null || continue
    [[ $fields == *" (ecosim) "* ]] || continue
    read -r _ _ _ sid _ <<<"${fields##*) }"
    [[ $sid == "$1" ]] && return 0
  done
  return 1
}

# Runs the window command $1 in a session of its own; its exit status, or 0 when its window
# stayed up for window_seconds.
run_window_command() {
  (cd "$scratch" && exec setsid bash -c "$1") </dev/null >"$log" 2>&1 &
  window_session=$!
  local session=$! tenths=0
  # A minute for what comes first: Qt's start, or run-window.sh's set-up scripts.
  until window_up "$session"; do
    kill -0 "$session" 2>/dev/null || { wait "$session"; return; }
    if ((++tenths > 600)); then
      kill -TERM -- -"$session"
      wait "$session"
      echo "no window after a minute" >>"$log"
      return 1
    fi
    sleep 0.1
  done
  if [[ " $1 " == *" --ticks "* ]]; then
    until ! kill -0 "$session" 2>/dev/null; do
      if ((++tenths > 1200)); then
        kill -TERM -- -"$session"
        wait "$session"
        echo "--ticks: still running after two minutes" >>"$log"
        return 1
      fi
      sleep 0.1
    done
    wait "$session"
    return
  fi
  sleep "$window_seconds"
  if kill -0 "$session" 2>/dev/null; then
    kill -TERM -- -"$session"
    wait "$session"
    return 0
  fi
  wait "$session"
}

count=0
while IFS=$'\t' read -r -u 3 line command; do
  log=$work/command.log
  if [[ $command == ./scripts/test.sh* ]]; then
    grep -q '^\./scripts/test\.sh$' "$source_dir/.ci/run" ||
      fail "line $line: $command is not what .ci/run runs"
    echo "$name:$line: not run here, CI runs it: $command"
    continue
  fi
  if is_window_command "$command"; then
    run_window_command "$command"
    status=$?
    window_session=""
  else
    (cd "$scratch" && timeout 300 bash -c "$command") </dev/null >"$log" 2>&1
    status=$?
  fi
  if ((status != 0)); then
    tail -n 30 "$log" >&2
    fail "line $line: exit status $status: $command"
  fi
  echo "$name:$line: ok: $command"
  count=$((count + 1))
done 3<<<"$commands"
echo "$name: $count command lines ran"
