#!/usr/bin/env bash
# The colour chooser of the font dialog "字型" (Ctrl+F), as a person uses it:
#
#  1. Ctrl+F, 色彩(&C) (Alt+C), End picks the last colour, 白色; Return: the
#     stored colour is white.
#  2. Ctrl+F again, Alt+C, Home picks the first colour, which is the system's
#     text colour even now that white is in use; Return: the stored colour is
#     the system text colour again.
#  3. Ctrl+E ends the program.
# Usage: font_colour.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: font_colour.sh path/to/sumcrow}
name=font_colour
source "$(dirname "$0")/session.sh"

# Picks a colour in the font dialog with the given key and confirms it.
pick_colour() {
  xdotool windowfocus --sync "$main"
  keys ctrl+f
  window '^字型$' >/dev/null
  keys alt+c "$1"
  sleep 0.3
  import -window root "$work/colour-$1.png"
  keys Return
  poll "the font dialog to close" eval "! has_window '^字型$'"
}

stored_colour() { sed -n '/^\[Font\]/,/^\[/s/^Color=//p' "$conf"; }

start

step "1. Ctrl+F, the last colour (白色)"
pick_colour End
poll "Color=16777215 under [Font] in $conf" eval '[ "$(stored_colour)" = 16777215 ]'

step "2. Ctrl+F, the first colour (系統文字色彩)"
pick_colour Home
poll "Color=-2147483640 under [Font] in $conf" eval '[ "$(stored_colour)" = -2147483640 ]'

step "3. Ctrl+E ends the program"
quit
step "passed"
