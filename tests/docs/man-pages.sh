#!/usr/bin/env bash
# Renders each manual page as man does and fails on any warning of groff or man, and on a
# page that lacks one of the sections a reader looks for.
# Usage: man-pages.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
  for width in 60 80 250; do
    errors=$(MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null)
    if [[ -n $errors ]]; then
      echo "$page (width $width): $errors" >&2
      status=1
    fi
  done
  text=$(LC_ALL=C MANWIDTH=80 man -l "$page")
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || { echo "$page: no section $section" >&2; status=1; }
  done
done
exit "$status"
