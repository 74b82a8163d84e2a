#!/usr/bin/env bash
# One verification in the real program on $DISPLAY (see verify_field.sh):
#   verify_window.sh PROGRAM CHECKFILE
# prints "box_s=<seconds to the summary box, start included>
# peak_kib=<VmHWM at the box> idle_pct=<processor time of the idle window,
# box closed and pane clicked, over 10 s, in % of a core>".
# The box is awaited by bench_await_window, built beside the program, which
# sleeps until the X server maps a window: a poll would take processor time
# from the program while it runs.
set -euo pipefail
program=$1
list=$2
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
pid=
watcher=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$watcher" ] && kill "$watcher" 2>/dev/null; rm -rf "$XDG_CONFIG_HOME"' EXIT

window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
# Waits up to 600 s for a window named like the pattern and prints its id.
await() {
  local id deadline=$((SECONDS + 600))
  until id=$(window "$1") && [ -n "$id" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "verify_window: the program ended" >&2; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "verify_window: no window '$1'" >&2; exit 1; }
    sleep 0.05
  done
  echo "$id"
}
awaiter=$(dirname "$program")/../bench/bench_await_window
[ -x "$awaiter" ] || { echo "verify_window: no $awaiter" >&2; exit 1; }
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

boxid=$(mktemp)
"$awaiter" 檢查結果報告 600 >"$boxid" &
watcher=$!
sleep 0.2 # connected before the program starts, not competing with its start
start=$(date +%s%N)
"$program" "$list" >/dev/null 2>&1 &
pid=$!
# Whichever ends first: the watcher, having seen the box, or the program.
status=0
ended=
wait -n -p ended "$watcher" "$pid" || status=$?
[ "$ended" = "$watcher" ] || { echo "verify_window: the program ended" >&2; exit 1; }
[ "$status" -eq 0 ] || { echo "verify_window: the box was not seen" >&2; exit 1; }
watcher=
box_s=$(awk -v ns=$(( $(date +%s%N) - start )) 'BEGIN { printf "%.3f", ns / 1e9 }')
box=$(cat "$boxid")
rm -f "$boxid"
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")

xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --clearmodifiers Return
while [ -n "$(window '^檢查結果報告$')" ]; do sleep 0.1; done
main=$(await '^Sumcrow')
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool mousemove --window "$main" 200 100 click 1
sleep 2
before=$(ticks)
sleep 10
after=$(ticks)
idle_pct=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", t / hz / 10 * 100 }')
echo "box_s=$box_s peak_kib=$peak_kib idle_pct=$idle_pct"
