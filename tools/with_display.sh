#!/bin/bash
# Runs a command on a virtual screen of its own and ends the screen after
# it. The X server picks a free display number itself (-displayfd) and
# names it once it accepts clients, so two runs side by side never race
# for one number and the command never starts before its screen.
#   tools/with_display.sh COMMAND [ARGUMENTS...]
set -euo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with_display.sh: Xvfb is missing (Debian package xvfb)" >&2
  exit 2
fi
named=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$named" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$named"' EXIT
# The number arrives with its line end once the server is up; a minute is
# far more than a start takes even on a machine that is busy.
for _ in $(seq 600); do
  if [ "$(wc -l <"$named")" -ge 1 ]; then
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with_display.sh: Xvfb ended before it named a display" >&2
    exit 2
  fi
  sleep 0.1
done
display=$(head -n 1 "$named")
if [ -z "$display" ]; then
  echo "with_display.sh: Xvfb named no display within a minute" >&2
  exit 2
fi
DISPLAY=":$display" "$@"
