#!/usr/bin/env bash
# A check file opens in Sumcrow: after `cmake --install` into a folder and the
# database updates that a package's triggers run (update-mime-database,
# update-desktop-database), xdg-mime, as a file manager asks it, names the
# check-file type of .md5, .sfv, .sha256, .sha1 and .sha512 files in any letter
# case and of lists such as SHA256SUMS, names sumcrow.desktop as the program
# that opens .md5, .sfv and .sha256 files and sumcrow-check.desktop (sumcrow
# --check) as the one that opens the others. A plain text file stays plain
# text, also when its name ends in "sums" in lower case.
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
discs.sha256 text/x-sha256-checksums
Discs.SHA256 text/x-sha256-checksums
discs.sha1 text/x-sha1-checksums
Discs.SHA1 text/x-sha1-checksums
discs.sha512 text/x-sha512-checksums
DISCS.Sha512 text/x-sha512-checksums
SHA256SUMS text/x-checksum-list
MD5SUMS text/x-checksum-list
notes.txt text/plain
mysums text/plain
CASES

while read -r type handler_wanted; do
  handler=$(xdg query default "$type") || fail "xdg-mime query default $type failed"
  [ "$handler" = "$handler_wanted" ] || fail "$type opens with '$handler', not $handler_wanted"
done <<'HANDLERS'
text/x-sfv sumcrow.desktop
text/x-md5-checksums sumcrow.desktop
text/x-sha256-checksums sumcrow.desktop
text/x-sha1-checksums sumcrow-check.desktop
text/x-sha512-checksums sumcrow-check.desktop
text/x-checksum-list sumcrow-check.desktop
HANDLERS
echo "mime_check: passed"
