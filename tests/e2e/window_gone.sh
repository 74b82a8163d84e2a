#!/usr/bin/env bash
# A main window destroyed by another program, without a close request
# (`xdotool windowclose`), ends the program as a close does: when idle at
# once, and during a run once the run has wound down. No process is left
# running without a window.
# Usage: window_gone.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: window_gone.sh path/to/sumcrow}
name=window_gone
source "$(dirname "$0")/session.sh"

# Ends when the program has ended, with the exit code the program gave.
ended() { ! kill -0 "$pid" 2>/dev/null; }
destroyed_ends_the_program() {
  xdotool windowclose "$main" || fail "xdotool could not destroy the main window"
  local tries=100
  until ended; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the program still runs 10 s after its window was destroyed"
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "exit code $status after the window was destroyed"
}

step "1. idle"
start
destroyed_ends_the_program

step "2. during a run over a long file"
truncate -s 16G "$files/long.iso"
start long.iso
poll "the caption 'Sumcrow - long.iso'" title_is 'Sumcrow - long.iso'
destroyed_ends_the_program
step "passed"
