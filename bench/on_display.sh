# shellcheck shell=bash
# Sourced by the benchmark scripts.
# on_display command [arguments...]: runs the command on $DISPLAY, or, when
# that is empty, on an Xvfb of its own that tests/run_with_display.sh starts
# and stops.
on_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    bash "$(dirname "${BASH_SOURCE[0]}")/../tests/run_with_display.sh" "$@"
  fi
}
