#!/usr/bin/env bash
# Uses the real program the way a person does, on the X display in $DISPLAY:
# keyboard shortcuts, the menus and Qt's own file dialogs, driven by xdotool.
#
#  1. Ctrl+N, choose two files, save the pane with Ctrl+S: the saved file holds
#     one "MD5 (<full path>) = <digest>" line per file, CR LF, in order.
#  2. Switch "結果顯示路徑" off and clear the pane through the 設定 menu, digest
#     the two files again and save the pane as check.md5 beside them.
#  3. Ctrl+N, choose check.md5 alone: the box "檢查結果報告" reports the match.
#  4. Change one file and verify again: the run ends without the box, and the
#     pane shows the new digest.
#  5. Ctrl+E ends the program with exit code 0.
#
# There is no window manager: every window is focused explicitly before keys
# are sent to it. On failure the work folder (with screenshots) is kept.
# Usage: user_check.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: user_check.sh path/to/sumcrow}
[ -n "${DISPLAY:-}" ] || { echo "user_check: no X display; run under xvfb-run -a" >&2; exit 1; }
for tool in xdotool import md5sum; do
  command -v "$tool" >/dev/null || { echo "user_check: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-e2e.XXXXXX")
files=$work/files
mkdir -p "$files" "$work/out" "$work/config"
export XDG_CONFIG_HOME=$work/config
conf=$XDG_CONFIG_HOME/Marrowfieldlabs/Sumcrow.conf
pid=

cleanup() {
  local status=$?
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ "$status" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "user_check: screenshots, files and the program's output are kept in $work" >&2
  fi
}
trap cleanup EXIT

step() { echo "user_check: $*"; }

fail() {
  echo "user_check: FAIL: $*" >&2
  import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

alive() {
  kill -0 "$pid" 2>/dev/null || fail "the program ended unexpectedly (see $work/program.log)"
}

# Polls until `"$@"` succeeds, for at most $timeout seconds.
timeout=30
poll() {
  local what=$1; shift
  local tries=$((timeout * 10))
  while ! "$@"; do
    alive
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "waited ${timeout}s for $what"
    sleep 0.1
  done
}

visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window "$1")" ]; }

# Waits for a visible window whose name matches the pattern, focuses it and
# prints its id.
window() {
  poll "a window named '$1'" has_window "$1"
  local id
  id=$(visible_window "$1")
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  echo "$id"
}

keys() { xdotool key --clearmodifiers "$@"; }

main_title() { xdotool getwindowname "$main" 2>/dev/null; }
title_is() { [ "$(main_title)" = "$1" ] || [ "$(main_title)" = "$1 — Sumcrow" ]; }

# Presses Ctrl+N in the main window and answers the open dialog with the
# given text in its file-name box.
choose() {
  xdotool windowfocus --sync "$main"
  keys ctrl+n
  local dialog
  dialog=$(window '^選取映像檔位置$')
  # The dialog opened with the caption reset; the run names its files.
  title_is Sumcrow || fail "caption '$(main_title)' while the open dialog is shown"
  xdotool type --delay 20 "$1"
  keys Return
  poll "the open dialog to close" eval "! has_window '^選取映像檔位置$'"
}

# Saves the pane with Ctrl+S to the given full path. The menus are off while
# a run lasts, so the save dialog appearing also says that the run has ended.
save_pane() {
  local tries=0
  while ! has_window '^另存新檔$'; do
    alive
    has_window '^檢查結果報告$' && fail "the summary box is shown where the save dialog was expected"
    tries=$((tries + 1))
    [ "$tries" -le $((timeout * 2)) ] || fail "Ctrl+S opened no save dialog within ${timeout}s"
    xdotool windowfocus --sync "$main"
    keys ctrl+s
    sleep 0.5
  done
  window '^另存新檔$' >/dev/null
  xdotool type --delay 20 "$1"
  keys Return
  poll "the save dialog to close" eval "! has_window '^另存新檔$'"
  poll "the saved file $1" test -f "$1"
}

# Opens the 設定 menu and picks its item that lies n steps below the first.
option_item() {
  xdotool windowfocus --sync "$main"
  keys alt+o
  local n
  for ((n = 0; n < $1; n++)); do keys Down; done
  keys Return
}

upper_md5() { md5sum "$1" | cut -c1-32 | tr a-f A-F; }

# The lines a run over the named files writes, CR LF after each.
expected_lines() {
  local show_path=$1; shift
  local f
  for f in "$@"; do
    if [ "$show_path" = yes ]; then
      printf 'MD5 (%s) = %s\r\n' "$files/$f" "$(upper_md5 "$files/$f")"
    else
      printf 'MD5 (%s) = %s\r\n' "$f" "$(upper_md5 "$files/$f")"
    fi
  done
}

same_bytes() {
  cmp -s "$1" "$2" || {
    echo "--- expected"; od -c "$1" | head -n 20
    echo "--- saved";    od -c "$2" | head -n 20
    fail "$3"
  } >&2
}

printf 'first file\n' > "$files/a.bin"
head -c 5000 /dev/zero | tr '\0' 'x' > "$files/b.bin"

step "starting $program in $files"
(cd "$files" && exec "$program") >"$work/program.log" 2>&1 &
pid=$!
main=$(window '^Sumcrow$')

step "1. Ctrl+N with two files, then Ctrl+S"
choose '"a.bin" "b.bin"'
poll "the caption 'Sumcrow - b.bin'" title_is 'Sumcrow - b.bin'
save_pane "$work/out/full-paths.txt"
expected_lines yes a.bin b.bin > "$work/expected-full.txt"
same_bytes "$work/expected-full.txt" "$work/out/full-paths.txt" "saved result lines (full paths) differ"

step "2. 結果顯示路徑 off, 馬上清除畫面, run again, save as check.md5"
option_item 2
poll "ResultShowPath=false in $conf" grep -qx 'ResultShowPath=false' "$conf"
option_item 1
choose '"a.bin" "b.bin"'
poll "the caption 'Sumcrow - b.bin'" title_is 'Sumcrow - b.bin'
save_pane "$files/check.md5"
expected_lines no a.bin b.bin > "$work/expected-bare.txt"
same_bytes "$work/expected-bare.txt" "$files/check.md5" "saved result lines (bare names) differ"

step "3. Ctrl+N with check.md5 alone: the summary box"
choose 'check.md5'
box=$(window '^檢查結果報告$')
import -window root "$work/summary-box.png"
keys Return
poll "the summary box to close" eval "! has_window '^檢查結果報告$'"

step "4. b.bin changed: verification ends without the box"
printf 'changed\n' >> "$files/b.bin"
choose 'check.md5'
save_pane "$work/out/after-change.txt"
has_window '^檢查結果報告$' && fail "the summary box reported a match for a changed file"
expected_lines no a.bin b.bin > "$work/expected-changed.txt"
tail -c "$(stat -c %s "$work/expected-changed.txt")" "$work/out/after-change.txt" > "$work/out/tail.txt"
same_bytes "$work/expected-changed.txt" "$work/out/tail.txt" "lines of the failed verification differ"

step "5. Ctrl+E ends the program"
xdotool windowfocus --sync "$main"
keys ctrl+e
poll "the program to end after Ctrl+E" eval "! kill -0 $pid 2>/dev/null"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after Ctrl+E"
step "passed"
