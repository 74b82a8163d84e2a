#!/usr/bin/env bash
# 選擇資料夾 over a tree of 1,024 cached files of 1 MiB in the real window,
# MD5 and SHA-256, against the command-line tools on the same tree:
# `find … -type f -print0 | xargs -0 md5sum`, and the faster of `sha256sum`
# and `rhash --sha256` the same way. Wall clock, best of BENCH_REPETITIONS
# (default 3), the two sides in turns.
#
#   BENCH_BUILD_DIR=build-bench bash bench/tree_field.sh
#
# Its last line is " treemd5/md5sum=<x> treesha256/best=<y>": how many times
# faster than the tool the program is (higher is better); the lines before it
# give the times and the program's throughput in GB/s.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$here/build-bench}
exe=$build/bench/bench_tree
repetitions=${BENCH_REPETITIONS:-3}
tree=${BENCH_TREE:-${BENCH_DIR:-/tmp}/sumcrow-bench-tree}
[ -x "$exe" ] || { echo "tree_field: no $exe" >&2; exit 1; }
# shellcheck source=bench/on_display.sh
. "$here/bench/on_display.sh"
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

seconds_of() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}
min() { awk 'NR == 1 || $1 < m { m = $1 } END { print m }'; }
field() { sed -n "s/.*$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"; }
tool() { find "$tree" -type f -print0 | xargs -0 "$@"; }

# The first call makes the tree (and reads it into the page cache).
on_display "$exe" "$tree" md5 1 > /dev/null
peer_md5=() ours_md5=() peer_sha=() ours_sha=()
sha_tool=(sha256sum)
if command -v rhash > /dev/null; then
  # The faster of the two on this machine, by one timed pass each.
  if awk -v a="$(seconds_of tool rhash --sha256)" -v b="$(seconds_of tool sha256sum)" 'BEGIN { exit !(a < b) }'; then
    sha_tool=(rhash --sha256)
  fi
fi
for ((i = 0; i < repetitions; i++)); do
  peer_md5+=("$(seconds_of tool md5sum)")
  ours_md5+=("$(field tree_s "$(on_display "$exe" "$tree" md5 1)")")
  peer_sha+=("$(seconds_of tool "${sha_tool[@]}")")
  ours_sha+=("$(field tree_s "$(on_display "$exe" "$tree" sha256 1)")")
done
best() { printf '%s\n' "$@" | min; }
pm=$(best "${peer_md5[@]}") om=$(best "${ours_md5[@]}")
ps=$(best "${peer_sha[@]}") os=$(best "${ours_sha[@]}")
gbs() { awk -v s="$1" 'BEGIN { printf "%.2f", 1024 * 1048576 / s / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "== 選擇資料夾 over 1,024 cached files of 1 MiB, best of $repetitions"
printf '  MD5: %s s (%s GB/s); find | xargs md5sum %s s\n' "$om" "$(gbs "$om")" "$pm"
printf '  SHA-256: %s s (%s GB/s); find | xargs %s %s s\n' "$os" "$(gbs "$os")" "${sha_tool[*]}" "$ps"
echo " treemd5/md5sum=$(ratio "$pm" "$om") treesha256/best=$(ratio "$ps" "$os")"
