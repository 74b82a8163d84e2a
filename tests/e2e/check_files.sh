#!/usr/bin/env bash
# Check files as other tools write them, verified by the real program:
#  1. an .md5 written by md5sum (text and binary mode, a name with spaces and
#     parentheses), chosen with Ctrl+N: the box "檢查結果報告";
#  2. an .sfv whose names hold spaces, chosen with Ctrl+N: the box;
#  3. Ctrl+R, the dialog "選取檢查檔", a PGP-signed list that mixes SHA-512
#     and SHA-1 lines (sha512sum's and the tagged form): the box, and the
#     pane holds one SHA512 and one SHA1 line with the files' digests;
#  4. `sumcrow --check SHA256SUMS` (written by sha256sum): the box, and the
#     pane's lines; then the same list with one file changed: no box;
#  5. `sumcrow --check` without a file: a usage message, status 2.
# Usage: check_files.sh path/to/sumcrow
set -euo pipefail
program=${1:?usage: check_files.sh path/to/sumcrow}
name=check_files
source "$(dirname "$0")/session.sh"
for tool in sha1sum sha256sum sha512sum python3; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is missing" >&2; exit 1; }
done

mkdir -p "$files/sub"
printf 'first file\n' > "$files/disc one (1).iso"
head -c 70000 /dev/zero | tr '\0' 'y' > "$files/sub/track 01.bin"
printf 'plain\n' > "$files/plain.bin"

crc() { python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$1"; }
upper_hex() { "$1" "$2" | cut -d' ' -f1 | tr a-f A-F; }

# Answers the dialog of Ctrl+R with the given name.
choose_check() {
  xdotool windowfocus --sync "$main"
  keys ctrl+r
  window '^選取檢查檔$' >/dev/null
  xdotool type --delay 20 "$1"
  keys Return
  poll "the dialog 選取檢查檔 to close" eval "! has_window '^選取檢查檔$'"
}

summary_box() {
  window '^檢查結果報告$' >/dev/null
  keys Return
  poll "the summary box to close" eval "! has_window '^檢查結果報告$'"
}

(cd "$files" && md5sum "disc one (1).iso" && md5sum -b sub/track\ 01.bin plain.bin) > "$files/md5sum.md5"
printf '; written by hand\r\nsub/track 01.bin %s\r\ndisc one (1).iso %s\r\n' \
  "$(crc "$files/sub/track 01.bin")" "$(crc "$files/disc one (1).iso")" > "$files/spaces.sfv"
{
  printf -- '-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\n'
  (cd "$files" && sha512sum "disc one (1).iso")
  printf 'SHA1 (sub/track 01.bin) = %s\n' "$(sha1sum "$files/sub/track 01.bin" | cut -d' ' -f1)"
  printf -- '-----BEGIN PGP SIGNATURE-----\n\niQEzBAEBCgAdFiEEq1b2c3d4e5f6g7h8\n=Ab1C\n-----END PGP SIGNATURE-----\n'
} > "$files/Signed-Test-CHECKSUM"
(cd "$files" && sha256sum -b plain.bin "disc one (1).iso" "sub/track 01.bin") > "$files/SHA256SUMS"

start

step "1. Ctrl+N with an .md5 in md5sum's form: the summary box"
choose 'md5sum.md5'
summary_box

step "2. Ctrl+N with an .sfv whose names hold spaces: the summary box"
choose 'spaces.sfv'
summary_box

step "3. Ctrl+R, 選取檢查檔, a signed list of SHA-512 and SHA-1 lines: the box and the lines"
option_item 1 # 馬上清除畫面
choose_check 'Signed-Test-CHECKSUM'
summary_box
save_pane "$work/out/signed.txt"
{
  printf 'SHA512 (%s) = %s\r\n' "$files/disc one (1).iso" "$(upper_hex sha512sum "$files/disc one (1).iso")"
  printf 'SHA1 (%s) = %s\r\n' "$files/sub/track 01.bin" "$(upper_hex sha1sum "$files/sub/track 01.bin")"
} > "$work/expected-signed.txt"
same_bytes "$work/expected-signed.txt" "$work/out/signed.txt" "lines of the signed list differ"
quit

step "4. sumcrow --check SHA256SUMS: the summary box and the lines"
start --check SHA256SUMS
summary_box
save_pane "$work/out/sums.txt"
for file in plain.bin "disc one (1).iso" "sub/track 01.bin"; do
  printf 'SHA256 (%s) = %s\r\n' "$files/$file" "$(upper_hex sha256sum "$files/$file")"
done > "$work/expected-sums.txt"
same_bytes "$work/expected-sums.txt" "$work/out/sums.txt" "lines of SHA256SUMS differ"
quit

step "4b. one listed file changed: no box"
printf 'changed\n' >> "$files/plain.bin"
start --check=SHA256SUMS
save_pane "$work/out/changed.txt"
has_window '^檢查結果報告$' && fail "the summary box reported a match for a changed file"
grep -q "SHA256 ($files/plain.bin) = $(upper_hex sha256sum "$files/plain.bin")" "$work/out/changed.txt" \
  || fail "the changed file's line is missing"
quit

step "5. --check without a file: a usage message and status 2"
status=0
(cd "$files" && "$program" --check) > "$work/out/usage.txt" 2>&1 || status=$?
[ "$status" = 2 ] || fail "'sumcrow --check' ended with $status"
grep -q -- '--check needs a FILE' "$work/out/usage.txt" || fail "no usage message: $(cat "$work/out/usage.txt")"
step "passed"
