#!/usr/bin/env bash
# A settings store that cannot be written never stops a run, through the real
# open dialog "選取映像檔位置":
#
#  1. The program starts with its settings file written; then a folder takes
#     the file's place, so that no setting can be stored any more.
#  2. Ctrl+N, a full path typed, Return: the error box "Sumcrow" says
#     "Failed to create key ..." (the last folder cannot be stored); once it
#     is closed, the run goes on and the file gets its line.
#  3. Ctrl+E ends the program.
# Usage: settings_unwritable.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: settings_unwritable.sh path/to/sumcrow}
name=settings_unwritable
source "$(dirname "$0")/session.sh"

printf 'alpha\n' > "$files/alpha.iso"
md5_line "$files/alpha.iso" "$files/alpha.iso" > "$work/expected.txt"

# A window named exactly "Sumcrow" that is not the main window: the error box.
error_box() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Sumcrow$' 2>/dev/null); do
    [ "$id" != "$main" ] && { echo "$id"; return 0; }
  done
  return 1
}

start

step "1. the settings file becomes a folder"
poll "the settings file $conf" test -f "$conf"
rm -f "$conf"
mkdir "$conf"

step "2. Ctrl+N, a full path typed, Return; the error box closed with Return"
choose "$files/alpha.iso"
poll "the error box of the settings store" error_box
box=$(error_box)
xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
import -window "$box" "$work/error-box.png"
keys Return
poll "the error box to close" eval "! error_box >/dev/null"
save_pane "$work/out/run.txt"
same_bytes "$work/expected.txt" "$work/out/run.txt" "the run after the error box gave other lines"

step "3. Ctrl+E"
quit
rmdir "$conf"
echo "$name: passed"
