#!/usr/bin/env bash
# The window's share of a run: bench_gui on the benchmark file, on the X
# display if there is one, else on a virtual one. Its last line holds the
# fields " guimd5/job=<x> guicrc32/job=<y> guicrc32/read=<z>".
set -euo pipefail
# shellcheck source=bench/on_display.sh
. "$(dirname "$0")/on_display.sh"
gui_exe="$BENCH_BUILD_DIR/bench/bench_gui"
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
echo "== the job in the real main window against a null host, same process, best of $BENCH_REPETITIONS"
on_display "$gui_exe" "$BENCH_FILE" "$BENCH_REPETITIONS"
