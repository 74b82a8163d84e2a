#!/usr/bin/env bash
# Installs the built program into a temporary prefix with `cmake --install
# --strip`, as the README says, and checks that everything lands where a
# desktop looks for it: the stripped program in bin, a valid menu entry in
# share/applications whose Exec and Icon name what was installed and which
# offers the program for check files, the check-file types, the icon in the
# hicolor theme at both sizes, the manual page, and the copyright and
# changelog where Debian looks for them.
# Usage: install_check.sh path/to/build-folder
set -euo pipefail
build=${1:?usage: install_check.sh path/to/build-folder}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() { echo "install_check: FAIL: $*" >&2; exit 1; }

cmake --install "$build" --strip --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; fail "cmake --install failed"; }
rm -f "$prefix.log"

program=$prefix/bin/sumcrow
entry=$prefix/share/applications/sumcrow.desktop
svg=$prefix/share/icons/hicolor/scalable/apps/sumcrow.svg
png=$prefix/share/icons/hicolor/48x48/apps/sumcrow.png

[ -x "$program" ] || fail "no executable $program"
file -b "$program" | grep -q ', stripped' || fail "$program is not stripped: $(file -b "$program")"
missing=$(ldd "$program" | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries of the installed program are missing: $missing"

[ -f "$entry" ] || fail "no menu entry $entry"
# Some of its errors still leave the exit code at 0: any remark fails.
remarks=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects $entry: $remarks"
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
field() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
[ "$(field Name)" = Sumcrow ] || fail "Name is '$(field Name)'"
exec_line=$(field Exec)
[ "$exec_line" = 'sumcrow %F' ] || fail "Exec is '$exec_line', not the program with its files"
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec names ${exec_line%% *}, which is not in bin"
icon=$(field Icon)
[ "$icon" = sumcrow ] || fail "Icon is '$icon'"
[ "$(field Terminal)" = false ] || fail "Terminal is not false"
[ "$(field MimeType)" = 'text/x-md5-checksums;text/x-sfv;text/x-sha256-checksums;' ] || fail "MimeType is '$(field MimeType)'"
# The hidden entry that verifies the other check files: `sumcrow --check`.
check_entry=$prefix/share/applications/sumcrow-check.desktop
[ -f "$check_entry" ] || fail "no entry $check_entry"
remarks=$(desktop-file-validate "$check_entry" 2>&1) || fail "desktop-file-validate rejects $check_entry: $remarks"
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
check_field() { sed -n "s/^$1=//p" "$check_entry" | head -n 1; }
[ "$(check_field Exec)" = 'sumcrow --check %f' ] || fail "$check_entry: Exec is '$(check_field Exec)'"
[ "$(check_field NoDisplay)" = true ] || fail "$check_entry is shown in the menus"
[ "$(check_field MimeType)" = 'text/x-sha1-checksums;text/x-sha512-checksums;text/x-blake3-checksums;text/x-xxh128-checksums;text/x-checksum-list;' ] \
  || fail "$check_entry: MimeType is '$(check_field MimeType)'"
mime=$prefix/share/mime/packages/sumcrow.xml
[ -f "$mime" ] || fail "no check-file types $mime"
for type in text/x-md5-checksums text/x-sfv text/x-sha256-checksums text/x-sha1-checksums \
            text/x-sha512-checksums text/x-blake3-checksums text/x-xxh128-checksums text/x-checksum-list; do
  grep -q "<mime-type type=\"$type\">" "$mime" || fail "$mime defines no $type"
done

man=$prefix/share/man/man1/sumcrow.1.gz
[ -f "$man" ] || fail "no manual page $man"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null) || fail "man cannot format $man"
[ -z "$warnings" ] || fail "groff warns about $man: $warnings"
doc=$prefix/share/doc/sumcrow
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" \
  || fail "$doc/copyright is not in Debian's machine-readable form"
grep -q '^License: Expat$' "$doc/copyright" || fail "$doc/copyright names no licence"
zcat "$doc/changelog.gz" | head -n 1 | grep -q '^sumcrow (' || fail "$doc/changelog.gz holds no changelog"

[ -f "$svg" ] || fail "no scalable icon $svg"
grep -q '<svg' "$svg" || fail "$svg is no SVG image"
[ -f "$png" ] || fail "no 48 px icon $png"
read -r width height < <(file -b "$png" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p')
[ "${width:-}x${height:-}" = 48x48 ] || fail "$png is not a 48 x 48 PNG image ($(file -b "$png"))"
echo "install_check: passed"
