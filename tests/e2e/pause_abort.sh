#!/usr/bin/env bash
# Pausing and aborting a long run from the menu bar, as a person does:
# 暫停(&S).. (Alt+S) during the run opens the dialog "暫停中"; Enter on
# 繼續程式 lets the run go on, a second pause and Esc abort it. Both chosen
# files (typed into the open dialog as quoted full paths) then have their
# abort lines, and the menus work again. Then a list of a long file and
# 2,000 small ones, the small ones digested side by side while the long one
# is read: an abort there gives every entry its abort line at once.
# Usage: pause_abort.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: pause_abort.sh path/to/sumcrow}
name=pause_abort
source "$(dirname "$0")/session.sh"

# Sparse files: reading one takes tens of seconds, storing it nothing.
truncate -s 16G "$files/long.iso"
truncate -s 16G "$files/second.bin"

# Opens the pause dialog with Alt+S in the main window; the 暫停 item is on
# the menu bar only while the run lasts.
pause() { press_until '^暫停中$' alt+s; }

start
step "1. Ctrl+N with two long files, pause, go on"
choose "\"$files/long.iso\" \"$files/second.bin\""
poll "the caption 'Sumcrow - long.iso'" title_is 'Sumcrow - long.iso'
pause
import -window root "$work/paused.png"
keys Return
poll "the pause dialog to close after 繼續程式" eval "! has_window '^暫停中$'"

step "2. pause again, Esc aborts"
pause
keys Escape
poll "the pause dialog to close after Esc" eval "! has_window '^暫停中$'"
save_pane "$work/out/aborted.txt"
printf 'MD5 (%s) ==> 計算中斷 \r\n' "$files/long.iso" "$files/second.bin" \
  | iconv -f UTF-8 -t CP950 > "$work/expected.txt"
same_bytes "$work/expected.txt" "$work/out/aborted.txt" "the aborted run's lines differ"
title_is 'Sumcrow - second.bin' || fail "caption '$(main_title)' after the aborted run"

step "3. Ctrl+N with a list of a long file and 2,000 small ones: Esc in the pause ends the run at once"
mkdir "$files/tree"
truncate -s 16G "$files/tree/a-long.iso"
for i in $(seq 2000); do printf '%d\n' "$i" > "$files/tree/f$i.bin"; done
# The long file's digest is never reached: any will do.
{
  echo "00000000000000000000000000000000  a-long.iso"
  (cd "$files/tree" && md5sum f*.bin)
} > "$files/tree/list.md5"
choose "\"$files/tree/list.md5\""
poll "the caption 'Sumcrow - a-long.iso'" title_is 'Sumcrow - a-long.iso'
pause
keys Escape
poll "the pause dialog to close after Esc" eval "! has_window '^暫停中$'"
# The save dialog opens once the run has ended, within the harness's wait.
save_pane "$work/out/aborted-list.txt"
# The pane still holds the two lines of the run before.
{
  cat "$work/expected.txt"
  sed 's/^[0-9a-f]*  //' "$files/tree/list.md5" \
    | while IFS= read -r file; do printf 'MD5 (%s) ==> 計算中斷 \r\n' "$files/tree/$file"; done \
    | iconv -f UTF-8 -t CP950
} > "$work/expected-list.txt"
same_bytes "$work/expected-list.txt" "$work/out/aborted-list.txt" "the aborted verification's lines differ"
import -window root "$work/aborted-list.png"

step "4. Ctrl+E ends the program"
quit
step "passed"
