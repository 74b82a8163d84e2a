#!/usr/bin/env bash
# Runs one test command on an X server of its own and stops that server
# afterwards. Tests that run side by side then never share focus, windows or
# the server's load.
#
# Xvfb picks a free display number itself (-displayfd), listens on no TCP
# port, and admits only clients that hold the cookie in this run's own
# authority file. The server and the test are started with a parent-death
# signal, so that even when CTest kills this script outright at a timeout
# (SIGKILL, which no trap sees) neither outlives it; the folder such a run
# leaves behind is removed by the next run.
#
# Usage: run_with_display.sh command [arguments...]
# Environment: SUMCROW_XVFB_SCREEN (default 1280x1024x24),
#              SUMCROW_XVFB_START_TIMEOUT seconds to wait for the server (60).
set -uo pipefail

[ $# -gt 0 ] || { echo "usage: run_with_display.sh command [arguments...]" >&2; exit 2; }
for tool in Xvfb xauth mcookie setpriv; do
  command -v "$tool" >/dev/null \
    || { echo "run_with_display: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

screen=${SUMCROW_XVFB_SCREEN:-1280x1024x24}
start_timeout=${SUMCROW_XVFB_START_TIMEOUT:-60}
# Folders of runs that were killed outright, named by their launcher's pid.
for stale in "${TMPDIR:-/tmp}"/sumcrow-display.*/launcher; do
  [ -f "$stale" ] || continue
  owner=$(cat "$stale" 2>/dev/null) || continue
  [ -n "$owner" ] && [ ! -d "/proc/$owner" ] && rm -rf "${stale%/launcher}" 2>/dev/null
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-display.XXXXXX") || exit 1
echo $$ >"$dir/launcher"
server=
test_pid=

stop() {
  if [ -n "$test_pid" ] && kill -0 "$test_pid" 2>/dev/null; then
    kill "$test_pid" 2>/dev/null
    wait "$test_pid" 2>/dev/null
  fi
  if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# The server reads its cookies once at start-up and ignores the display
# number they are filed under; clients look theirs up by display number, so
# the client's file is written once the number is known. The cookie goes to
# xauth on its input, never on a command line that `ps` shows.
cookie=$(mcookie)
: >"$dir/server.auth"
echo "add :0 . $cookie" | xauth -q -f "$dir/server.auth" source - || exit 1

: >"$dir/display"
setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -nolisten tcp -noreset \
  -auth "$dir/server.auth" -screen 0 "$screen" \
  3>"$dir/display" </dev/null >"$dir/server.log" 2>&1 &
server=$!

# The number arrives with a newline once the server accepts connections.
deadline=$((SECONDS + start_timeout))
until [ "$(wc -l <"$dir/display")" -gt 0 ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run_with_display: Xvfb ended before it accepted connections:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "run_with_display: waited ${start_timeout}s for Xvfb to accept connections" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.05
done
number=$(tr -d '[:space:]' <"$dir/display")

export DISPLAY=:$number
export XAUTHORITY=$dir/client.auth
: >"$XAUTHORITY"
echo "add $DISPLAY . $cookie" | xauth -q -f "$XAUTHORITY" source - || exit 1
# A context on this display is always to be had; tests that need one must
# fail, not skip, when they cannot make it.
export SUMCROW_TEST_DISPLAY=$DISPLAY
unset WAYLAND_DISPLAY

setpriv --pdeathsig KILL -- "$@" &
test_pid=$!
wait "$test_pid"
status=$?
test_pid=
exit "$status"
