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

destroyed_ends_the_program() {
  xdotool windowclose "$main" || fail "xdotool could not destroy the main window"
  await_exit "its window was destroyed" 10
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
