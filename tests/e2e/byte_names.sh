#!/usr/bin/env bash
# Files whose names are not UTF-8, as copied from an old disc: Big5 bytes
# (one name with trail bytes that have the code of '\') and a byte that is
# neither UTF-8 nor Big5.
#
#  1. Named on the command line: each is digested by its real bytes; the pane
#     shows the Big5 names decoded and the stray byte as U+FFFD and its two
#     digits; the pane saves whole (as UTF-8 with its mark, since Big5 cannot
#     carry U+FFFD).
#  2. A Big5 .md5 check file lists the Big5-named files: no file has the
#     decoded names, so they are found by their Big5 bytes, and the summary
#     box reports the match. The pane, all Big5, saves as Big5.
# Usage: byte_names.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: byte_names.sh path/to/sumcrow}
name=byte_names
source "$(dirname "$0")/session.sh"
# md5sum escapes a name that holds '\' and marks its line with a leading '\';
# read the file from standard input so that only the digest is printed.
upper_md5() { md5sum < "$1" | cut -c1-32 | tr a-f A-F; }

old=$(printf '\xc2\xc2\xc0\xc9.bin')        # 舊檔.bin
trail=$(printf '\xb3\x5c\xa5\x5c.bin')      # 許功.bin
stray=$(printf 'caf\xe9.bin')               # Latin-1, not Big5
printf 'old disc\n' > "$files/$old"
printf 'trail bytes\n' > "$files/$trail"
printf 'stray\n' > "$files/$stray"
replacement=$(printf '\xef\xbf\xbd')

step "1. three such names on the command line"
start "$old" "$trail" "$stray"
poll "the caption of the last file" title_is "Sumcrow - caf${replacement}E9.bin"
save_pane "$work/out/run.txt"
{
  printf '\xef\xbb\xbf'
  md5_line "$files/舊檔.bin" "$files/$old"
  md5_line "$files/許功.bin" "$files/$trail"
  md5_line "$files/caf${replacement}E9.bin" "$files/$stray"
} > "$work/expected-run.txt"
same_bytes "$work/expected-run.txt" "$work/out/run.txt" "lines of the run over such names differ"
quit

step "2. a Big5 .md5 lists them"
{ md5_line 舊檔.bin "$files/$old"; md5_line 許功.bin "$files/$trail"; } | iconv -f UTF-8 -t CP950 > "$files/list.md5"
start list.md5
window '^檢查結果報告$' >/dev/null
keys Return
poll "the summary box to close" eval "! has_window '^檢查結果報告$'"
save_pane "$work/out/verify.txt"
{ md5_line "$files/舊檔.bin" "$files/$old"; md5_line "$files/許功.bin" "$files/$trail"; } \
  | iconv -f UTF-8 -t CP950 > "$work/expected-verify.txt"
same_bytes "$work/expected-verify.txt" "$work/out/verify.txt" "lines of the verification differ"
quit
step "passed"
