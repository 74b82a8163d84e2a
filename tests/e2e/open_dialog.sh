#!/usr/bin/env bash
# Choosing several files in the open dialog "選取映像檔位置", as a person does:
#
#  1. Ctrl+N, type two quoted full paths, Return: both files get their lines,
#     in the order typed, and the caption names the last one.
#  2. Ctrl+N, pick the two files in the dialog's file list from the keyboard
#     (Home on the first, Ctrl+Down and Ctrl+Space adding the second, as a
#     Ctrl+click does), Return: both files get their lines.
#  3. Ctrl+E ends the program.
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

step "2. Ctrl+N, both files picked in the file list, Return"
xdotool windowfocus --sync "$main"
keys ctrl+n
dialog=$(window '^選取映像檔位置$')
# The name box has the focus; the file list comes before it.
keys shift+Tab
keys Home ctrl+Down ctrl+space
sleep 0.5
import -window root "$work/picked.png"
keys Return
poll "the open dialog to close" eval "! has_window '^選取映像檔位置$'"
poll "the caption 'Sumcrow - beta.bin'" title_is 'Sumcrow - beta.bin'
save_pane "$work/out/picked.txt"
same_bytes "$work/expected.txt" "$work/out/picked.txt" "the lines of two picked files differ"

step "3. Ctrl+E ends the program"
quit
step "passed"
