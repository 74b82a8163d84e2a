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
# Usage: user_check.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: user_check.sh path/to/sumcrow}
name=user_check
source "$(dirname "$0")/session.sh"

printf 'first file\n' > "$files/a.bin"
head -c 5000 /dev/zero | tr '\0' 'x' > "$files/b.bin"

start

step "1. Ctrl+N with two files, then Ctrl+S"
choose '"a.bin" "b.bin"'
poll "the caption 'Sumcrow - b.bin'" title_is 'Sumcrow - b.bin'
save_pane "$work/out/full-paths.txt"
{ md5_line "$files/a.bin" "$files/a.bin"; md5_line "$files/b.bin" "$files/b.bin"; } > "$work/expected-full.txt"
same_bytes "$work/expected-full.txt" "$work/out/full-paths.txt" "saved result lines (full paths) differ"

step "2. 結果顯示路徑 off, 馬上清除畫面, run again, save as check.md5"
option_item 2
poll "ResultShowPath=false in $conf" grep -qx 'ResultShowPath=false' "$conf"
option_item 1
choose '"a.bin" "b.bin"'
poll "the caption 'Sumcrow - b.bin'" title_is 'Sumcrow - b.bin'
save_pane "$files/check.md5"
{ md5_line a.bin "$files/a.bin"; md5_line b.bin "$files/b.bin"; } > "$work/expected-bare.txt"
same_bytes "$work/expected-bare.txt" "$files/check.md5" "saved result lines (bare names) differ"

step "3. Ctrl+N with check.md5 alone: the summary box"
choose 'check.md5'
window '^檢查結果報告$' >/dev/null
import -window root "$work/summary-box.png"
keys Return
poll "the summary box to close" eval "! has_window '^檢查結果報告$'"

step "4. b.bin changed: verification ends without the box"
printf 'changed\n' >> "$files/b.bin"
choose 'check.md5'
save_pane "$work/out/after-change.txt"
has_window '^檢查結果報告$' && fail "the summary box reported a match for a changed file"
{ md5_line a.bin "$files/a.bin"; md5_line b.bin "$files/b.bin"; } > "$work/expected-changed.txt"
tail -c "$(stat -c %s "$work/expected-changed.txt")" "$work/out/after-change.txt" > "$work/out/tail.txt"
same_bytes "$work/expected-changed.txt" "$work/out/tail.txt" "lines of the failed verification differ"

step "5. Ctrl+E ends the program"
quit
step "passed"
