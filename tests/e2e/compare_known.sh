#!/usr/bin/env bash
# 比對已知值 as a person uses it: a digest copied to the real clipboard, Ctrl+B
# and the real dialog, driven by xdotool.
#
#  1. Three files digested from the command line; the md5sum line of the
#     second is copied to the clipboard (xclip).
#  2. Ctrl+B opens "比對已知值"; text that is no digest typed in and Enter: a
#     box says so, and once it is closed the dialog is still open with the
#     text as typed.
#  3. Ctrl+B, Enter on the value the dialog took from the clipboard: the box
#     "比對已知值" reports, and the second file's line, and no other, carries
#     the match mark (a band of the mark's colour across the pane, one line
#     high, on the pane's second line, seen in screenshots before and after).
#  4. The line the command put the cursor on, copied with Shift+End Ctrl+C, is
#     the second file's result line.
# Usage: compare_known.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: compare_known.sh path/to/sumcrow}
name=compare_known
source "$(dirname "$0")/session.sh"
for tool in xclip convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

# xclip serves the clipboard in the foreground until another program takes it.
clip=
stop_clip() {
  if [ -n "$clip" ]; then
    kill "$clip" 2>/dev/null || true
    wait "$clip" 2>/dev/null || true
  fi
  clip=
}
trap 'status=$?; set +e; stop_clip; (exit $status); cleanup' EXIT

compare_windows() { xdotool search --onlyvisible --name '^比對已知值$' 2>/dev/null || true; }
compare_count() { compare_windows | wc -l; }
count_is() { [ "$(compare_count)" -eq "$1" ]; }

# poll for checks that take screenshots: bounded by time, not by tries.
poll_shots() {
  local what=$1; shift
  local deadline=$((SECONDS + timeout))
  while ! "$@"; do
    alive
    [ "$SECONDS" -lt "$deadline" ] || fail "waited ${timeout}s for $what"
    sleep 0.2
  done
}

# The colours down one column of a screenshot, one "#RRGGBB" per row.
column() { convert "$1" -crop "1x100000+$2+0" +repage -depth 8 txt:- | awk 'NR > 1 { print $3 }'; }

printf 'alpha\n' > "$files/a.bin"
printf 'bravo\n' > "$files/b.bin"
printf 'charlie\n' > "$files/c.bin"

step "1. three files from the command line; b.bin's md5sum line to the clipboard"
start a.bin b.bin c.bin
# Wide enough that no line's text reaches the column looked at below.
xdotool windowsize "$main" 1200 300
poll "the caption 'Sumcrow - c.bin'" title_is 'Sumcrow - c.bin'
(cd "$files" && md5sum b.bin) > "$work/b.md5"
copy_md5_line() {
  xclip -selection clipboard -quiet -i "$work/b.md5" >>"$work/xclip.log" 2>&1 &
  clip=$!
  poll "xclip to hold the clipboard" eval '[ "$(xclip -o -selection clipboard 2>/dev/null)" = "$(cat "$work/b.md5")" ]'
}
copy_md5_line

step "2. Ctrl+B, text that is no digest: a box, and the dialog stays open"
press_until '^比對已知值$' ctrl+b
dialog=$(compare_windows | head -n 1)
keys ctrl+a
xdotool type --delay 20 'sha256: see the web page'
keys Return
poll "a box beside the dialog" count_is 2
import -window root "$work/not-a-digest.png"
box=$(compare_windows | grep -vx "$dialog" | head -n 1)
[ -n "$box" ] || fail "no box apart from the dialog"
xdotool windowfocus --sync "$box"
keys Return
poll "the box to close" count_is 1
[ "$(compare_windows)" = "$dialog" ] || fail "the dialog closed with the box"
# It still holds the text as typed: copied from its line, it reaches the
# clipboard (which the program takes over from xclip).
xdotool windowfocus --sync "$dialog"
keys ctrl+a ctrl+c
poll "the program to take the clipboard" eval '! kill -0 "$clip" 2>/dev/null'
clip=
kept=$(xclip -o -selection clipboard)
[ "$kept" = 'sha256: see the web page' ] || fail "the dialog's line holds '$kept' after the box"
keys Escape
poll "the dialog to close on Escape" count_is 0
copy_md5_line
# The pane unmarked, with no window over it: the column looked at is the same
# in two screenshots in a row, and the pane's colour fills most of it.
xdotool windowfocus --sync "$main"
: > "$work/before.txt"
unmarked_pane() {
  mv "$work/before.txt" "$work/previous.txt"
  import -window "$main" "$work/before.png"
  x=$(($(identify -format '%w' "$work/before.png") - 40))
  column "$work/before.png" "$x" > "$work/before.txt"
  base=$(sort "$work/before.txt" | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
  cmp -s "$work/previous.txt" "$work/before.txt" && [ "$(grep -cx "$base" "$work/before.txt")" -gt 100 ]
}
poll_shots "the pane to show unmarked" unmarked_pane

step "3. Ctrl+B, Enter on the value from the clipboard: the box, the mark"
press_until '^比對已知值$' ctrl+b
dialog=$(compare_windows | head -n 1)
keys Return
poll "the report box" eval '[ -n "$(compare_windows | grep -vx "$dialog")" ]'
report=$(compare_windows | grep -vx "$dialog" | head -n 1)
poll "the dialog to close" count_is 1
import -window root "$work/report.png"
xdotool windowfocus --sync "$report"
keys Return
poll "the report box to close" count_is 0
xdotool windowfocus --sync "$main"

# Rows of the column that were the pane's colour before and differ now:
# prints the pane's top row, the first and last changed row and their count.
changed_rows() {
  import -window "$main" "$work/after.png"
  column "$work/after.png" "$x" > "$work/after.txt"
  paste "$work/before.txt" "$work/after.txt" | awk -v base="$base" '
    $1 == base && top == "" { top = NR - 1 }
    $1 == base && $2 != base { if (first == "") first = NR - 1; last = NR - 1; rows++ }
    END { print top, first, last, rows + 0 }' > "$work/changed.txt"
  read -r top first last rows < "$work/changed.txt"
  [ "$rows" -gt 0 ]
}
poll_shots "a line to carry the mark" changed_rows
read -r top first last rows < "$work/changed.txt"
step "pane colour $base from row $top; rows changed $first to $last ($rows)"
height=$((last - first + 1))
[ "$rows" -eq "$height" ] || fail "the marked rows are not one band ($rows rows from $first to $last)"
[ "$height" -ge 10 ] && [ "$height" -le 40 ] || fail "the mark is $height rows high, not one line"
# The pane's text starts 4 pixels below its top: the second line is one line
# height further down.
offset=$((first - top - 4 - height))
[ "$offset" -ge -3 ] && [ "$offset" -le 3 ] \
  || fail "the mark is not on the pane's second line (rows $first to $last, pane from $top)"

step "4. the cursor's line is b.bin's line"
keys shift+End ctrl+c
poll "the program to take the clipboard" eval '! kill -0 "$clip" 2>/dev/null'
clip=
expected="MD5 ($files/b.bin) = $(upper_md5 "$files/b.bin")"
copied=$(xclip -o -selection clipboard)
[ "$copied" = "$expected" ] || fail "the cursor's line is '$copied', not '$expected'"

step "5. Ctrl+E ends the program"
quit
step "passed"
