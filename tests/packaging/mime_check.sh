#!/usr/bin/env bash
# A check file opens in Sumcrow: after `cmake --install` into a folder and the
# database updates that a package's triggers run (update-mime-database,
# update-desktop-database), xdg-mime, as a file manager asks it, names the
# check-file type of .md5 and .sfv files in any letter case, and names
# sumcrow.desktop as the program that opens each of those types. A plain text
# file stays plain text.
# Usage: mime_check.sh path/to/build-folder
set -euo pipefail
build=${1:?usage: mime_check.sh path/to/build-folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-mime.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "mime_check: FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
XDG_DATA_DIRS="$prefix/share:/usr/share" update-mime-database "$prefix/share/mime" || fail "update-mime-database failed"
update-desktop-database "$prefix/share/applications" || fail "update-desktop-database failed"

# A desktop-neutral session that sees the installed folder before the system's.
mkdir -p "$work/home" "$work/config" "$work/files"
xdg() {
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
      XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$prefix/share:/usr/share" xdg-mime "$@"
}

while read -r name type; do
  printf 'content\n' > "$work/files/$name"
  found=$(xdg query filetype "$work/files/$name") || fail "xdg-mime query filetype $name failed"
  [ "$found" = "$type" ] || fail "$name is '$found', not $type"
done <<'CASES'
set.sfv text/x-sfv
SET.SFV text/x-sfv
Photos.Sfv text/x-sfv
discs.md5 text/x-md5-checksums
DISCS.MD5 text/x-md5-checksums
notes.txt text/plain
CASES

for type in text/x-sfv text/x-md5-checksums; do
  handler=$(xdg query default "$type") || fail "xdg-mime query default $type failed"
  [ "$handler" = sumcrow.desktop ] || fail "$type opens with '$handler', not sumcrow.desktop"
done
echo "mime_check: passed"
