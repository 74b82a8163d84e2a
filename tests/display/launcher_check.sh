#!/usr/bin/env bash
# Checks tests/run_with_display.sh: the command runs on an X server of its
# own (the usual screen, a cookie required, no TCP port), two runs side by
# side get different servers, the command's exit status is passed on, and no
# server or command outlives the launcher, even when the launcher is killed
# outright as CTest does at a timeout.
# Usage: launcher_check.sh path/to/run_with_display.sh
set -euo pipefail
launcher=${1:?usage: launcher_check.sh path/to/run_with_display.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-launcher.XXXXXX")
launched=
server=
# On failure a server may be left over; it is ended here by its pid.
cleanup() {
  [ -z "$launched" ] || kill -9 "$launched" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "launcher_check: FAIL: $*" >&2; exit 1; }

# Polls until `"$@"` succeeds, for at most 30 seconds.
poll() {
  local what=$1 tries=300; shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "waited 30s for $what"
    sleep 0.1
  done
}
gone() { ! kill -0 "$1" 2>/dev/null; }
# The pid of the Xvfb serving the given display number, from the process table.
server_of() {
  local pid
  for pid in $(pgrep -x Xvfb); do
    local dir
    dir=$(tr '\0' '\n' </proc/"$pid"/cmdline 2>/dev/null | sed -n '/^-auth$/{n;p}') || continue
    [ "$dir" = "$1" ] && { echo "$pid"; return; }
  done
}

# What the command sees, written down for the checks below.
probe='
  echo "$DISPLAY" >"$1/display"
  echo "$XAUTHORITY" >"$1/xauthority"
  xdpyinfo >"$1/xdpyinfo" 2>&1 || echo failed >>"$1/xdpyinfo"
  XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1 && echo admitted >"$1/nocookie"
  echo $$ >"$1/pid"
  exit 7
'
mkdir "$work/a" "$work/b"
status_a=0 status_b=0
bash "$launcher" bash -c "$probe" probe "$work/a" & a=$!
bash "$launcher" bash -c "$probe" probe "$work/b" & b=$!
wait "$a" || status_a=$?
wait "$b" || status_b=$?

[ "$status_a" -eq 7 ] && [ "$status_b" -eq 7 ] \
  || fail "exit statuses $status_a and $status_b, not the command's 7"
display=$(cat "$work/a/display")
[[ "$display" =~ ^:[0-9]+$ ]] || fail "DISPLAY is '$display'"
[ "$display" != "$(cat "$work/b/display")" ] || fail "two runs side by side share display $display"
! grep -q failed "$work/a/xdpyinfo" || fail "the command cannot use its display: $(cat "$work/a/xdpyinfo")"
grep -q 'dimensions: *1280x1024 pixels' "$work/a/xdpyinfo" || fail "the screen is not 1280x1024"
grep -q 'depth of root window: *24 planes' "$work/a/xdpyinfo" || fail "the screen is not 24 bits deep"
[ ! -e "$work/a/nocookie" ] || fail "the server admits a client without the cookie"
[ ! -e "$(cat "$work/a/xauthority")" ] || fail "the authority file is left behind"
for d in "$display" "$(cat "$work/b/display")"; do
  [ ! -e "/tmp/.X11-unix/X${d#:}" ] || ! xdpyinfo -display "$d" >/dev/null 2>&1 \
    || fail "the server of $d still answers after its command ended"
done

# Starts the launcher in the background with a command that runs until it is
# stopped, in the given folder; sets $launched, $server, $command, $folder.
start_long_run() {
  mkdir "$1"
  bash "$launcher" bash -c 'echo "$XAUTHORITY" >"$1/xauthority"; echo $$ >"$1/pid"; exec sleep 300' \
    probe "$1" &
  launched=$!
  poll "the command to start" test -s "$1/pid"
  command=$(cat "$1/pid")
  folder=$(dirname "$(cat "$1/xauthority")")
  server=$(server_of "$folder/server.auth")
  [ -n "$server" ] || fail "no Xvfb found for the running command"
}

# Killed outright while its command runs: the server and the command end too.
start_long_run "$work/c"
grep -q -- '-nolisten.tcp' <(tr '\0' ' ' </proc/"$server"/cmdline) || fail "Xvfb listens on TCP"
{ kill -9 "$launched"; wait "$launched"; } 2>/dev/null || true
launched=
poll "Xvfb $server to end after its launcher was killed" gone "$server"
poll "the command to end after its launcher was killed" gone "$command"
killed_folder=$folder

# An ordinary kill (Ctrl+C, TERM) also takes the server and the command along.
start_long_run "$work/d"
kill -TERM "$launched"
status=0
wait "$launched" || status=$?
launched=
[ "$status" -ne 0 ] || fail "a terminated launcher reports success"
poll "Xvfb $server to end after its launcher was terminated" gone "$server"
poll "the command to end after its launcher was terminated" gone "$command"
[ ! -e "$folder" ] || fail "the launcher's folder is left behind"
# The folder of the run killed outright went with a later run.
[ ! -e "$killed_folder" ] || fail "the folder of a killed run, $killed_folder, is never removed"
echo "launcher_check: passed"
