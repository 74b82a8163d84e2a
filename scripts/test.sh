#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Sumcrow and runs every test.
# Tests that need a screen start an X server of their own through
# tests/run_with_display.sh, so they can run side by side. Arguments go to
# ctest, e.g. `bash scripts/test.sh --repeat until-fail:5` or `-R gl.`.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build=${BUILD_DIR:-$here/build}
cd "$build"
ctest --output-on-failure --timeout 600 -j "${JOBS:-$(nproc)}" "$@"
