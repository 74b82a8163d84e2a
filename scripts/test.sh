#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Sumcrow and runs every test under a
# virtual X display, so that widget and OpenGL tests have a screen.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${BUILD_DIR:-$here/build}
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --timeout 600 -j "${JOBS:-$(nproc)}" "$@"
