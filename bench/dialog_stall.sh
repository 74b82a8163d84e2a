#!/usr/bin/env bash
# The file dialogs on a folder of 100,000 files, in the real main window after
# a run over that folder (bench_dialog): the longest time the window goes
# without an event pass while 選擇檔案 or 存成檢查檔 opens its dialog there
# (and, shown beside them but not counted, 選擇資料夾),
# in the list view and in the detail view. Target: at most 1 s.
#
#   bash bench/dialog_stall.sh
#
# Uses the benchmarks built in BENCH_BUILD_DIR (bench/run.sh builds them) and
# BENCH_REPETITIONS openings of each kind (default 3), the worst counted;
# the files are made in a folder of their own under ${BENCH_DIR:-/tmp} and
# removed afterwards. Runs on $DISPLAY, or on an Xvfb of its own. Prints the
# figures of each dialog, then, on its last line, " dialogstall=<s>s".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/on_display.sh
. "$here/bench/on_display.sh"
build=${BENCH_BUILD_DIR:-$here/build-bench}
dialog_exe=$(find "$build" -name bench_dialog -type f -perm -u+x | head -n 1)
[ -n "$dialog_exe" ] || { echo "dialog_stall: no bench_dialog in $build" >&2; exit 1; }
work=$(mktemp -d -p "${BENCH_DIR:-/tmp}")
trap 'rm -rf "$work"' EXIT
mkdir "$work/config"
echo "== 選擇檔案 and 存成檢查檔 opened on a folder of 100000 files after a run over it," \
  "worst of ${BENCH_REPETITIONS:-3}"
line=$(XDG_CONFIG_HOME=$work/config on_display "$dialog_exe" "$work" "${BENCH_REPETITIONS:-3}" 2>"$work/log") \
  || { cat "$work/log" >&2; exit 1; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$line"; }
for dialog in open save folder; do
  for view in list detail; do
    printf '  %s, %s view: longest time without an event pass %s ms; folder listed after %s s\n' \
      "$dialog" "$view" "$(field "${dialog}_${view}_gap_ms")" "$(field "${dialog}_${view}_listed_s")"
  done
done
grep -v '^QStandardPaths' "$work/log" | sed 's/^/  /' || true
echo " dialogstall=$(field dialogstall_s)s"
