#!/usr/bin/env bash
# Choosing several files in the open dialog "選取映像檔位置", as a person does:
#
#  1. Ctrl+N, type two quoted full paths, Return: both files get their lines,
#     in the order typed, and the caption names the last one.
#  2. Empty the pane, Ctrl+N, select the first file in the dialog's file list, add the second
#     with Ctrl+click, Return: both files get their lines.
#  3. A folder of more files than a dialog lists: with a file of it chosen
#     last, Ctrl+N opens in the folder above, the folder chosen in the list:
#     Return goes into it, and a name typed there is taken from it; a name
#     typed at once replaces the folder's and is taken from the folder above.
#  4. Ctrl+E ends the program.
# Each run's lines are read back by saving the pane through "另存新檔".
# Usage: open_dialog.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: open_dialog.sh path/to/sumcrow}
name=open_dialog
source "$(dirname "$0")/session.sh"

printf 'alpha\n' > "$files/alpha.iso"
head -c 3000 /dev/zero | tr '\0' 'b' > "$files/beta.bin"
{ md5_line "$files/alpha.iso" "$files/alpha.iso"; md5_line "$files/beta.bin" "$files/beta.bin"; } \
  > "$work/expected.txt"

start

step "1. Ctrl+N, two quoted full paths typed, Return"
choose "\"$files/alpha.iso\" \"$files/beta.bin\""
poll "the caption 'Sumcrow - beta.bin'" title_is 'Sumcrow - beta.bin'
save_pane "$work/out/typed.txt"
same_bytes "$work/expected.txt" "$work/out/typed.txt" "the lines of two typed full paths differ"

step "2. 馬上清除畫面; Ctrl+N, alpha.iso picked, beta.bin added with Ctrl+click, Return"
option_item 1
xdotool windowfocus --sync "$main"
keys ctrl+n
window '^選取映像檔位置$' >/dev/null
# The name box has the focus; the file list comes before it. Space selects
# the first file.
keys shift+Tab Home space
# The selected row is drawn in the style's highlight colour (#308cc6): the
# first band of screen rows mostly in that colour. The next row, beta.bin,
# lies one row height below it.
highlighted_row() {
  convert "$1" -fuzz 4% -fill black +opaque '#308cc6' -fill white -opaque '#308cc6' "$work/mask.png"
  local band
  band=$(convert "$work/mask.png" -colorspace gray -scale "1x$(identify -format %h "$work/mask.png")!" \
           -depth 8 txt: | awk -F'[,:]' '
             NR > 1 { v = $0; sub(/.*gray\(/, "", v); v += 0
                      if (v > 40) { if (top == "") top = $2; if (!gap) last = $2 }
                      else if (top != "") gap = 1 }
             END { if (top != "") print top, last - top + 1 }')
  [ -n "$band" ] || return 1
  read -r top height <<<"$band"
  left=$(convert "$work/mask.png" -crop "9999x${height}+0+${top}" +repage -trim -format '%X' info:)
  left=${left#+}
  [ "$height" -gt 8 ] && [ "$height" -lt 40 ]
}
top= height= left=
for ((try = 0; ; try++)); do
  [ "$try" -lt 50 ] || fail "no highlighted row for alpha.iso in the file list"
  sleep 0.1
  import -window root "$work/picked.png"
  highlighted_row "$work/picked.png" && break
done
xdotool mousemove $((left + 20)) $((top + height + height / 2))
xdotool keydown ctrl click 1 keyup ctrl
sleep 0.3
import -window root "$work/ctrl-clicked.png"
keys Return
poll "the open dialog to close" eval "! has_window '^選取映像檔位置$'"
poll "the caption 'Sumcrow - beta.bin'" title_is 'Sumcrow - beta.bin'
save_pane "$work/out/picked.txt"
same_bytes "$work/expected.txt" "$work/out/picked.txt" "the lines of two picked files differ"

step "3. a folder of 20001 files: the dialog opens in the folder above, the folder chosen"
big=$files/big
mkdir "$big"
(cd "$big" && seq -f 'f%05g.iso' 0 19999 | xargs touch)
printf 'big\n' > "$big/same.iso"
printf 'above\n' > "$files/same.iso"
choose "$big/same.iso" # the folder last chosen is now the big one
# Return goes into the chosen folder; the name typed there is taken from it.
press_until '^選取映像檔位置$' ctrl+n
keys Return
sleep 1
xdotool type --delay 20 'same.iso'
keys Return
poll "the open dialog to close" eval "! has_window '^選取映像檔位置$'"
md5_line "$big/same.iso" "$big/same.iso" > "$work/expected-big.txt"
save_pane "$work/out/big.txt"
tail -n 1 "$work/out/big.txt" > "$work/out/big-last.txt" # the pane is no longer emptied before a run
same_bytes "$work/expected-big.txt" "$work/out/big-last.txt" "a name typed in the chosen big folder was not taken from it"
# The folder last chosen is still the big one: a name typed at once replaces
# the chosen folder's name and is taken from the folder above.
press_until '^選取映像檔位置$' ctrl+n
xdotool type --delay 20 'same.iso'
keys Return
poll "the open dialog to close" eval "! has_window '^選取映像檔位置$'"
md5_line "$files/same.iso" "$files/same.iso" > "$work/expected-above.txt"
save_pane "$work/out/above.txt"
tail -n 1 "$work/out/above.txt" > "$work/out/above-last.txt"
same_bytes "$work/expected-above.txt" "$work/out/above-last.txt" "a name typed at once was not taken from the folder above the big one"

step "4. Ctrl+E ends the program"
quit
step "passed"
