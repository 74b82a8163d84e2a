#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program (its own targets only:
# no tests, benchmarks or examples) and starts it, passing on any arguments
# (files to digest, or Qt's own options). Says what it does at each step.
# Without a display, scripts/start.sh gives the program a private X server
# that a VNC viewer on this machine reaches with a password.
#
# Environment: BUILD_DIR, BUILD_TYPE, JOBS; VNC_PORT, VNC_GEOMETRY (start.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}

say() { printf 'run: %s\n' "$*"; }

say "1/4 checking the Debian packages it needs (apt-get installs any that are missing)"
bash "$here/scripts/setup.sh"

if [ -f "$build/CMakeCache.txt" ]; then
  say "2/4 configured already in $build (the build step configures again when needed)"
else
  say "2/4 configuring in $build"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
fi

say "3/4 building the program (target sumcrow; [done/total] counts the steps)"
cmake --build "$build" --target sumcrow --parallel "${JOBS:-$(nproc)}"

say "4/4 starting the program"
exec bash "$here/scripts/start.sh" "$build/app/sumcrow" "$@"
