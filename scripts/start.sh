#!/usr/bin/env bash
# Starts a built Sumcrow, passing on the arguments that follow its path.
# Usage: start.sh path/to/sumcrow [ARGUMENT...]
#
# On a display (DISPLAY or WAYLAND_DISPLAY), with a window system chosen
# (QT_QPA_PLATFORM or -platform), or for --help and --version, the program is
# started as it is. Without a display, it gets a private X server of its own,
# TigerVNC's Xvnc, which shows its screen to a VNC viewer: on this machine only
# (127.0.0.1 and ::1), behind a password made afresh at each start (or the one
# set with `vncpasswd`, kept in ~/.vnc/passwd), with OpenGL from Mesa. The
# program reaches it through xcb, and the X server stops when the program ends.
#
# Environment: VNC_PORT, the first port tried (5900; the next free one when it
# is taken); VNC_GEOMETRY, the screen's size (1280x800).
set -euo pipefail
program=${1:?usage: start.sh path/to/sumcrow [ARGUMENT...]}
shift

say() { printf 'run: %s\n' "$*"; }

# A display is there, or the user chose a window system, or the program only
# has to answer on standard output: start it as it is.
direct=
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  direct=yes
fi
for argument in "$@"; do
  case $argument in -platform | --help | -h | --version) direct=yes ;; esac
done
if [ -n "$direct" ]; then
  say "starting $program"
  exec "$program" "$@"
fi

# No display: a private X server with VNC. Its password file, X authority and
# log live in a folder that only this user may enter; the program itself
# keeps the user's umask for the files it saves.
user_umask=$(umask)
umask 077
state_base=${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}

# "<pid> <start time>" of a process, which tells it from a later one that got
# the same pid; empty when there is no such process.
process_id() {
  local pid=$1 stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 0
  # The fields after the command's name (which may hold spaces and ")"),
  # from the third; the start time is the 22nd.
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  printf '%s %s\n' "$pid" "${20}"
}

# Folders of earlier starts that were killed outright (a kill -9 runs no
# trap): each names its starter in "starter"; one whose starter is gone is
# removed. A folder without that file is left alone for a minute, which
# covers a start that has just made it, and afterwards removed unless a
# running process still names it (the X server of an earlier start).
for stale in "$state_base"/sumcrow-vnc.*; do
  [ -d "$stale" ] && [ -O "$stale" ] || continue
  if [ -f "$stale/starter" ]; then
    read -r starter_pid starter_start < "$stale/starter" 2>/dev/null || continue
    [ "$(process_id "$starter_pid")" = "$starter_pid $starter_start" ] && continue
  else
    [ -n "$(find "$stale" -maxdepth 0 -mmin +1)" ] || continue
    grep -qsF -- "$stale/" /proc/[0-9]*/cmdline && continue
  fi
  rm -rf "$stale"
done

state=$(mktemp -d "$state_base/sumcrow-vnc.XXXXXX")
process_id $$ > "$state/starter"
xvnc_pid=
program_pid=
stop_program() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
  fi
}
stop_xvnc() {
  if [ -n "$xvnc_pid" ]; then
    kill "$xvnc_pid" 2>/dev/null || true
    wait "$xvnc_pid" 2>/dev/null || true
    xvnc_pid=
  fi
}
# Whatever ends this script (the program's end, Ctrl+C, a kill) ends the
# program and the X server with it.
trap 'stop_program; stop_xvnc; rm -rf "$state"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -s "$HOME/.vnc/passwd" ]; then
  password_file=$HOME/.vnc/passwd
  password="the one set with vncpasswd ($password_file)"
else
  # 8 characters (VNC authentication uses no more), none easily misread.
  password=
  while [ "${#password}" -lt 8 ]; do
    password+=$(head -c 64 /dev/urandom | LC_ALL=C tr -dc 'A-HJ-NP-Za-km-z2-9')
  done
  password=${password:0:8}
  password_file=$state/passwd
  printf '%s\n' "$password" | vncpasswd -f > "$password_file"
fi

port_taken() { ss -Hltn "sport = :$1" | grep -q .; }
display_taken() { [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ]; }

port=${VNC_PORT:-5900}
display=1
for attempt in 1 2 3 4 5; do
  while port_taken "$port"; do port=$((port + 1)); done
  while display_taken "$display"; do display=$((display + 1)); done
  say "no display: starting a private X server with VNC (Xvnc :$display, port $port)"
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  : > "$state/Xauthority"
  xauth -q -f "$state/Xauthority" add ":$display" MIT-MAGIC-COOKIE-1 "$cookie"
  # The server ends with this script, even when a kill -9 leaves the script
  # no time to stop it: it gets SIGTERM when its parent ends.
  setpriv --pdeathsig TERM -- Xvnc ":$display" -auth "$state/Xauthority" -nolisten tcp \
       -geometry "${VNC_GEOMETRY:-1280x800}" -depth 24 -desktop Sumcrow \
       -localhost -rfbport "$port" \
       -SecurityTypes VncAuth -PasswordFile "$password_file" \
       > "$state/Xvnc.log" 2>&1 &
  xvnc_pid=$!
  # Ready once X clients get an answer (a few seconds at most); a server that
  # ends before that lost a race for its display or port: try the next ones.
  for _ in $(seq 150); do
    if ! kill -0 "$xvnc_pid" 2>/dev/null; then
      wait "$xvnc_pid" 2>/dev/null || true
      xvnc_pid=
      break
    fi
    if DISPLAY=":$display" XAUTHORITY="$state/Xauthority" xdpyinfo >/dev/null 2>&1; then
      break
    fi
    sleep 0.1
  done
  if [ -n "$xvnc_pid" ] && DISPLAY=":$display" XAUTHORITY="$state/Xauthority" xdpyinfo >/dev/null 2>&1; then
    break
  fi
  stop_xvnc
  tail -n 5 "$state/Xvnc.log" >&2
  display=$((display + 1))
  port=$((port + 1))
done
if [ -z "$xvnc_pid" ]; then
  echo "run: the X server with VNC would not start; its last words are above" >&2
  exit 1
fi

cat <<EOF
run: Sumcrow is running without a display. Connect a VNC viewer to
       localhost:$port    (this machine only: 127.0.0.1 and ::1)
     password: $password
     From another machine, forward the port first:
       ssh -L $port:localhost:$port $(hostname)    then connect to localhost:$port
     The X server (:$display, pid $xvnc_pid) stops when the program ends.
EOF

umask "$user_umask"
DISPLAY=":$display" XAUTHORITY="$state/Xauthority" QT_QPA_PLATFORM=xcb "$program" "$@" &
program_pid=$!
status=0
wait "$program_pid" || status=$?
program_pid=
exit "$status"
