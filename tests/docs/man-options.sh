#!/usr/bin/env bash
# Fails when a program's --help names an option that its manual page does not: a new option
# must be documented. Each further argument is a subcommand whose own --help is checked
# against the same page.
# Usage: man-options.sh PAGE PROGRAM [SUBCOMMAND...]
set -euo pipefail
page=${1:?usage: man-options.sh PAGE PROGRAM [SUBCOMMAND...]}
program=${2:?}
shift 2
text=$(LC_ALL=C MANWIDTH=250 man -l "$page")
status=0
for command in "" "$@"; do
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" $command --help)
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    if ! grep -q -- "$option\\b" <<<"$text"; then
      echo "$(basename "$page"): no $option, which '$(basename "$program")${command:+ $command} --help' lists" >&2
      status=1
    fi
  done
done
exit "$status"
