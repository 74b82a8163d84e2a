#!/usr/bin/env bash
# The whole run's panel: sumcrow --recursive over a tree of uneven sizes
# (1 KiB to 24 MiB, a dozen files); once the run has ended every file has its
# line, and the window, with the fourth status panel right of the byte
# counts, is kept as run-panel.png (copied to $SUMCROW_SCREENSHOT_DIR when
# that is set, as the README's picture is made).
# Usage: run_panel.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: run_panel.sh path/to/sumcrow}
name=run_panel
source "$(dirname "$0")/session.sh"

tree=$files/tree
mkdir -p "$tree/photos" "$tree/video"
for kib in 1 3 8 20 64 150; do
  head -c $((kib * 1024)) /dev/urandom > "$tree/photos/p$kib.jpg"
done
for mib in 2 6 24; do
  head -c $((mib * 1024 * 1024)) /dev/urandom > "$tree/video/v$mib.bin"
done
printf 'notes\n' > "$tree/notes.txt"
count=$(find "$tree" -type f | wc -l)

step "a tree of $count files of uneven sizes"
start --recursive tree
save_pane "$work/out/run.txt"
lines=$(grep -c '^MD5 (' "$work/out/run.txt" || true)
[ "$lines" -eq "$count" ] || fail "$lines lines for $count files"
import -window "$main" "$work/run-panel.png"
if [ -n "${SUMCROW_SCREENSHOT_DIR:-}" ]; then
  cp "$work/run-panel.png" "$SUMCROW_SCREENSHOT_DIR/run-panel.png"
fi
quit
step "passed"
