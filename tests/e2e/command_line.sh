#!/usr/bin/env bash
# Files named on the command line are digested once the window is shown, as
# if they had been dropped on it: relative names become full paths, a name
# that does not exist gets its failure line, Qt's own options are no files,
# and a lone check file is verified.
# Usage: command_line.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: command_line.sh path/to/sumcrow}
name=command_line
source "$(dirname "$0")/session.sh"

mkdir "$files/sub"
printf 'one\n' > "$files/one.iso"
printf 'two\n' > "$files/sub/two.bin"

step "1. three names, one missing, with a Qt option among them"
start one.iso -platform xcb ./sub/../sub/two.bin missing.nrg
poll "the caption 'Sumcrow - missing.nrg'" title_is 'Sumcrow - missing.nrg'
save_pane "$work/out/run.txt"
{
  md5_line "$files/one.iso" "$files/one.iso"
  md5_line "$files/sub/two.bin" "$files/sub/two.bin"
  printf '檔案(%s)無法開啟，可能不存在或為目錄\r\n' "$files/missing.nrg" | iconv -f UTF-8 -t CP950
} > "$work/expected-run.txt"
same_bytes "$work/expected-run.txt" "$work/out/run.txt" "lines of the command-line run differ"
quit

step "2. a lone check file is verified"
{ md5_line one.iso "$files/one.iso"; md5_line sub/two.bin "$files/sub/two.bin"; } > "$files/check.md5"
start check.md5
window '^檢查結果報告$' >/dev/null
keys Return
poll "the summary box to close" eval "! has_window '^檢查結果報告$'"
quit
step "passed"
