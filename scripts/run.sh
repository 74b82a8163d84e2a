#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Sumcrow and starts it, passing on
# any arguments (files to digest, or Qt's own options).
#
# Without a display (no X server in $DISPLAY, no Wayland), the program is
# started on Qt's VNC platform instead: connect a VNC viewer to the printed
# address to see and use the window. QT_QPA_PLATFORM, when set, is honoured
# as given. VNC_PORT chooses the port (5900 by default; the next free one
# when it is taken).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${BUILD_DIR:-$here/build}
program=$build/app/sumcrow

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec "$program" "$@"
fi

# The first free port from VNC_PORT (5900 by default) on.
port=${VNC_PORT:-5900}
if command -v ss >/dev/null; then
  while ss -Hltn "sport = :$port" | grep -q .; do
    port=$((port + 1))
  done
fi
echo "No display found: Sumcrow is running on VNC: connect a VNC viewer to localhost:$port"
echo "(from another machine: ssh -L $port:localhost:$port this-machine, then localhost:$port)"
exec "$program" -platform "vnc:size=1024x768:port=$port" "$@"
