#!/usr/bin/env bash
# Folder runs and check files through the real dialogs, as a person makes them:
#
#  1. Ctrl+O, the dialog "選取資料夾", a folder typed: every file of the tree
#     runs, depth first in name order, hidden files included; LastDir becomes
#     the folder.
#  2. Ctrl+Shift+S, the dialog "存成檢查檔", opened in the folder of the run's
#     first file with the MD5 filter chosen: "sums" typed becomes sums.md5, in
#     md5sum's form, and md5sum -c --strict verifies it.
#  3. SFV mode, the tree again, a stale sums.sfv in the way: the dialog asks
#     before replacing it, and cksfv -f verifies what was written.
#  4. sumcrow --recursive FOLDER FILE MISSING: the folder walked, the others in
#     place.
# Usage: folder_checkfile.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: folder_checkfile.sh path/to/sumcrow}
name=folder_checkfile
source "$(dirname "$0")/session.sh"
for tool in cksfv; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

tree=$files/tree
mkdir -p "$tree/sub"
printf 'one\n' > "$tree/a b.txt"
printf 'two\n' > "$tree/中文.txt"
printf 'three\n' > "$tree/x(1).txt"
printf 'hidden\n' > "$tree/.hidden"
printf 'four\n' > "$tree/sub/inner.txt"

# Presses Ctrl+O and answers the folder dialog with the folder's path.
choose_folder() {
  xdotool windowfocus --sync "$main"
  keys ctrl+o
  window '^選取資料夾$' >/dev/null
  xdotool type --delay 20 "$1"
  keys Return
  poll "the folder dialog to close" eval "! has_window '^選取資料夾$'"
}

# Ctrl+Shift+S (off while a run lasts) and the name typed in the dialog.
save_check_file() {
  press_until '^存成檢查檔$' ctrl+shift+s
  xdotool type --delay 20 "$1"
  keys Return
}

start

step "1. Ctrl+O with the tree"
choose_folder "$tree"
poll "the caption 'Sumcrow - inner.txt'" title_is 'Sumcrow - inner.txt'
poll "LastDir=$tree/ in $conf" grep -qxF "LastDir=$tree/" "$conf"

step "2. Ctrl+Shift+S, \"sums\" typed"
save_check_file sums
poll "the save dialog to close" eval "! has_window '^存成檢查檔$'"
poll "the check file $tree/sums.md5" test -f "$tree/sums.md5"
(cd "$tree" && md5sum .hidden 'a b.txt' 'x(1).txt' 中文.txt sub/inner.txt) > "$work/expected.md5"
same_bytes "$work/expected.md5" "$tree/sums.md5" "the written .md5 differs from md5sum's own"
(cd "$tree" && md5sum -c --strict sums.md5 > "$work/md5sum.out") || fail "md5sum -c --strict sums.md5 failed"

step "3. SFV mode, the tree again, sums.sfv replaced after the question"
option_item 4
choose_folder "$tree"
poll "the caption 'Sumcrow - inner.txt'" title_is 'Sumcrow - inner.txt'
printf 'stale\n' > "$tree/sums.sfv"
save_check_file sums
poll "the question before sums.sfv is replaced" eval '[ "$(xdotool search --onlyvisible --name "^存成檢查檔$" | wc -l)" -ge 2 ]'
import -window root "$work/overwrite-question.png"
keys alt+y
poll "the save dialog to close" eval "! has_window '^存成檢查檔$'"
poll "sums.sfv to be replaced" eval "head -n 1 '$tree/sums.sfv' | grep -q '^; Sumcrow '"
(cd "$tree" && cksfv -q -f sums.sfv > "$work/cksfv.out" 2>&1) || fail "cksfv -f sums.sfv failed: $(cat "$work/cksfv.out")"
[ "$(grep -c . "$tree/sums.sfv")" = 7 ] || fail "sums.sfv holds not the header and six files: $(cat "$tree/sums.sfv")"
quit

step "4. --recursive with a folder, a file and a missing name"
start --recursive tree/sub 'tree/a b.txt' missing.iso
poll "the caption 'Sumcrow - missing.iso'" title_is 'Sumcrow - missing.iso'
save_pane "$work/out/recursive.txt"
{
  md5_line "$tree/sub/inner.txt" "$tree/sub/inner.txt"
  md5_line "$tree/a b.txt" "$tree/a b.txt"
  printf '檔案(%s)無法開啟，可能不存在或為目錄\r\n' "$files/missing.iso" | iconv -f UTF-8 -t CP950
} > "$work/expected-recursive.txt"
same_bytes "$work/expected-recursive.txt" "$work/out/recursive.txt" "lines of the --recursive run differ"
quit
step "passed"
