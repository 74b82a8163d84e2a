#!/usr/bin/env bash
# The verification of a long check file in the real program: 100,000 entries
# (VERIFY_ENTRIES) of 4-byte files, one run, against `md5sum -c` on the same
# list. Runs on $DISPLAY, or on an Xvfb of its own when that is empty.
#
#   BENCH_BUILD_DIR=build-bench bash bench/verify_field.sh
#
# Measures, from the start of the program: the time until the summary box
# shows; the peak memory (VmHWM) then, less that of a one-entry verification,
# per entry; and, with the box closed and the pane clicked so that its cursor
# blinks, the processor time of the idle window over 10 seconds. Its last line
# is the field " verify=<time ratio>x/<KiB per entry>KiB/<idle % of a core>%",
# to meet 1.5x, 1.5 KiB and 1 %.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$here/build-bench}
program=$build/app/sumcrow
entries=${VERIFY_ENTRIES:-100000}
[ -x "$program" ] || { echo "verify_field: no program at $program" >&2; exit 1; }
# shellcheck source=bench/on_display.sh
. "$here/bench/on_display.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v dir="$work" -v n="$entries" 'BEGIN {
  for (i = 0; i < n; i++) { f = dir "/f" i ".bin"; printf "%04d", i % 10000 > f; close(f) }
}'
(cd "$work" && seq 0 $((entries - 1)) | sed 's/.*/f&.bin/' | xargs md5sum > list.md5sum)
awk '{ printf "MD5 (%s) = %s\n", $2, toupper($1) }' "$work/list.md5sum" > "$work/list.md5"
head -n 1 "$work/list.md5" > "$work/one.md5"
# Written through before anything is timed, so that no write-back of the
# new files runs beside either side.
sync

start=$(date +%s%N)
(cd "$work" && md5sum -c --quiet list.md5sum)
md5sum_s=$(awk -v ns=$(( $(date +%s%N) - start )) 'BEGIN { printf "%.3f", ns / 1e9 }')

one=$(on_display bash "$here/bench/verify_window.sh" "$program" "$work/one.md5")
many=$(on_display bash "$here/bench/verify_window.sh" "$program" "$work/list.md5")
value() { sed -n "s/.*$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"; }
box_s=$(value box_s "$many")
kib=$(awk -v a="$(value peak_kib "$many")" -v b="$(value peak_kib "$one")" -v n="$entries" \
        'BEGIN { printf "%.2f", (a - b) / n }')
idle=$(value idle_pct "$many")
ratio=$(awk -v a="$box_s" -v b="$md5sum_s" 'BEGIN { printf "%.2f", a / b }')
echo "== verifying $entries entries of 4-byte files in the real window, one run"
printf '  the box after %s s (md5sum -c %s s); peak %s KiB (one entry: %s KiB); idle %s %% of a core\n' \
  "$box_s" "$md5sum_s" "$(value peak_kib "$many")" "$(value peak_kib "$one")" "$idle"
echo " verify=${ratio}x/${kib}KiB/${idle}%"
