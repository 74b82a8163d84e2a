#!/usr/bin/env bash
# The start without a display, as a user on a server meets it: start.sh gives
# the program a private Xvnc and prints where to connect. The VNC port listens
# on the loopback addresses only and nothing else of that X server listens on
# TCP; it offers VNC authentication alone (type 2, never "None"); the password
# file is the user's alone; a wrong password is refused; with the printed
# password (or the one set with vncpasswd) a VNC client sees the main window,
# which keeps the user's umask,
# and Ctrl+E typed through it closes the program, which stops the X server and
# removes its files. A kill -9 of start.sh ends its X server too, and the next
# start clears what the killed one left.
# Usage: headless_check.sh path/to/sumcrow path/to/start.sh
set -euo pipefail
program=${1:?usage: headless_check.sh path/to/sumcrow path/to/start.sh}
start=${2:?usage: headless_check.sh path/to/sumcrow path/to/start.sh}
client=$(dirname "$0")/vnc_client.py
work=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-headless.XXXXXX")
start_pid=
groups=
cleanup() {
  # Each start.sh runs in a process group of its own: end it with what it
  # started, also what a start killed outright may have left.
  for group in $groups; do
    kill -- "-$group" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "headless_check: FAIL: $*" >&2; [ -f "$work/out" ] && sed 's/^/  start.sh: /' "$work/out" >&2; exit 1; }
# poll SECONDS DESCRIPTION COMMAND...: waits, bounded, until COMMAND succeeds.
poll() {
  local seconds=$1 what=$2; shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $what within $seconds s"
    sleep 0.2
  done
}
loopback_only() {
  local listening
  listening=$(ss -Hltn "sport = :$1" | awk '{print $4}')
  [ -n "$listening" ] || fail "nothing listens on port $1"
  while read -r address; do
    case $address in 127.0.0.1:* | \[::1\]:*) ;; *) fail "port $1 listens on $address" ;; esac
  done <<< "$listening"
}

case_number=0
for own_password in '' 'Kw7pQ2xz'; do
  case_number=$((case_number + 1))
  home=$work/home$case_number
  mkdir -p "$home/.vnc" "$work/tmp"
  if [ -n "$own_password" ]; then
    printf '%s\n' "$own_password" | vncpasswd -f > "$home/.vnc/passwd"
    chmod 600 "$home/.vnc/passwd"
  fi
  : > "$work/out"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY -u XDG_RUNTIME_DIR \
      HOME="$home" XDG_CONFIG_HOME="$home/.config" TMPDIR="$work/tmp" \
      VNC_PORT=$((20000 + RANDOM % 20000)) \
      setsid bash "$start" "$program" > "$work/out" 2>&1 &
  start_pid=$!
  groups+=" $start_pid"

  poll 30 "password printed (case $case_number)" grep -q '^ *password: ' "$work/out"
  port=$(sed -n 's/^ *localhost:\([0-9]*\) .*/\1/p' "$work/out" | head -n 1)
  xvnc_pid=$(sed -n 's/.*(:[0-9]*, pid \([0-9]*\)).*/\1/p' "$work/out" | head -n 1)
  [ -n "$port" ] && [ -n "$xvnc_pid" ] || fail "no address or X server pid in the output"
  if [ -n "$own_password" ]; then
    password=$own_password
    grep -q 'password: the one set with vncpasswd' "$work/out" || fail "the user's vncpasswd is not named"
    grep -q "$own_password" "$work/out" && fail "the user's password was printed"
  else
    password=$(sed -n 's/^ *password: //p' "$work/out")
    [ "${#password}" -eq 8 ] || fail "password '$password' is not 8 characters"
  fi

  loopback_only "$port"
  others=$(ss -Hltnp | grep "pid=$xvnc_pid," | awk '{print $4}' | grep -v ":$port\$" || true)
  [ -z "$others" ] || fail "the X server also listens on $others"
  tr '\0' '\n' < "/proc/$xvnc_pid/cmdline" > "$work/cmdline"
  password_file=$(grep -A1 -x -- -PasswordFile "$work/cmdline" | tail -n 1)
  [ "$(stat -c %a "$password_file")" = 600 ] || fail "$password_file has mode $(stat -c %a "$password_file")"

  # The program saves files with the user's umask, not the private folder's.
  program_pid=$(ps -o pid= --ppid "$start_pid" | awk -v x="$xvnc_pid" '$1 != x {print $1}' | head -n 1)
  [ -n "$program_pid" ] || fail "no program process under start.sh"
  program_umask=$(sed -n 's/^Umask:[[:space:]]*//p' "/proc/$program_pid/status")
  [ "$program_umask" = "$(umask)" ] || fail "the program runs with umask $program_umask, not $(umask)"

  [ "$(python3 "$client" types "$port")" = 2 ] || fail "security types offered: $(python3 "$client" types "$port")"
  code=0
  python3 "$client" window "$port" wrong-pw > /dev/null 2>&1 || code=$?
  [ "$code" = 2 ] || fail "a wrong password was not refused (exit $code)"

  box=$(python3 "$client" window "$port" "$password" "$work/screen.ppm" 30) || fail "the window did not show on the VNC screen"
  read -r width height x y < <(echo "$box" | tr 'x+' '  ')
  [ "$width" -ge 300 ] && [ "$height" -ge 70 ] || fail "what shows is no main window: $box"

  # A click gives the window the keyboard (there is no window manager).
  python3 "$client" click "$port" "$password" $((x + width / 2)) $((y + height / 2))
  python3 "$client" keys "$port" "$password" ffe3 65
  status=0
  # start.sh stops its X server once the program has ended, then ends itself.
  poll 30 "end of the program and its X server after Ctrl+E" eval '! kill -0 "$xvnc_pid" 2>/dev/null'
  wait "$start_pid" || status=$?
  start_pid=
  [ "$status" = 0 ] || fail "start.sh ended with $status"
  [ -z "$(ss -Hltn "sport = :$port")" ] || fail "port $port still listens"
  left=$(find "$work/tmp" -maxdepth 1 -name 'sumcrow-vnc.*')
  [ -z "$left" ] || fail "files left behind: $left"
done

# A kill -9 of start.sh leaves it no time to stop anything: its X server ends
# with it all the same (and the program, which loses its display, with the
# server), and the next start removes the folder that was left behind, as it
# removes an old folder that names no starter, but not the folder of a start
# that still runs.
gone() { ! kill -0 "$1" 2>/dev/null || [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" = Z ]; }
start_headless() {
  : > "$work/out"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY -u XDG_RUNTIME_DIR \
      HOME="$work/home1" XDG_CONFIG_HOME="$work/home1/.config" TMPDIR="$work/tmp" \
      VNC_PORT=$((20000 + RANDOM % 20000)) \
      setsid bash "$start" "$program" > "$work/out" 2>&1 &
  start_pid=$!
  groups+=" $start_pid"
  poll 30 "password printed ($1)" grep -q '^ *password: ' "$work/out"
  port=$(sed -n 's/^ *localhost:\([0-9]*\) .*/\1/p' "$work/out" | head -n 1)
  xvnc_pid=$(sed -n 's/.*(:[0-9]*, pid \([0-9]*\)).*/\1/p' "$work/out" | head -n 1)
  [ -n "$port" ] && [ -n "$xvnc_pid" ] || fail "no address or X server pid in the output ($1)"
  state=$(tr '\0' '\n' < "/proc/$xvnc_pid/cmdline" | grep -A1 -x -- -auth | tail -n 1)
  state=$(dirname "$state")
}
start_headless "killed start"
killed_state=$state
program_pid=$(ps -o pid= --ppid "$start_pid" | awk -v x="$xvnc_pid" '$1 != x {print $1}' | head -n 1)
[ -n "$program_pid" ] || fail "no program process under start.sh"
kill -KILL "$start_pid"
wait "$start_pid" 2>/dev/null || true
start_pid=
poll 15 "end of the X server after a kill -9 of start.sh" gone "$xvnc_pid"
poll 15 "end of the program after a kill -9 of start.sh" gone "$program_pid"
poll 15 "port $port closed after a kill -9 of start.sh" eval '[ -z "$(ss -Hltn "sport = :$port")" ]'
[ -d "$killed_state" ] || fail "the killed start left no folder to clear (the check would prove nothing)"

mkdir "$work/tmp/sumcrow-vnc.old" "$work/tmp/sumcrow-vnc.live"
touch -d '-5 minutes' "$work/tmp/sumcrow-vnc.old"
# "<pid> <start time>" of this shell: a starter that still runs.
echo "$$ $(sed 's/^.*) //' "/proc/$$/stat" | cut -d' ' -f20)" > "$work/tmp/sumcrow-vnc.live/starter"
start_headless "start after the kill"
[ ! -e "$killed_state" ] || fail "the folder of the killed start is still there: $killed_state"
[ ! -e "$work/tmp/sumcrow-vnc.old" ] || fail "an old folder without a starter is still there"
[ -d "$work/tmp/sumcrow-vnc.live" ] || fail "the folder of a running start was removed"
kill -TERM "$start_pid"
wait "$start_pid" 2>/dev/null || true
start_pid=
poll 15 "end of the X server after start.sh was stopped" gone "$xvnc_pid"
[ ! -e "$state" ] || fail "start.sh stopped by TERM left $state"
echo "headless_check: passed"
