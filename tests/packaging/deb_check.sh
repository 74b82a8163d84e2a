#!/usr/bin/env bash
# `cpack -G DEB` makes a package that a Debian system takes as it is: its
# dependencies are the libraries the program links (computed by
# dpkg-shlibdeps) and what it loads at run time (Qt's platform plugins, Qt's
# Traditional Chinese translations, the Ming face), and nothing it does not
# use (Qt OpenGL, GL, GLU, libjpeg); it has an extended description, the
# files a package must carry, a changelog whose latest entry is the package's
# version, and lintian finds no error and no warning in it.
# Usage: deb_check.sh path/to/build-folder
set -euo pipefail
build=$(cd "${1:?usage: deb_check.sh path/to/build-folder}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "deb_check: FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake") > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(find "$work" -maxdepth 1 -name 'sumcrow_*.deb')
[ -n "$deb" ] || fail "no package made"

depends=$(dpkg-deb -f "$deb" Depends)
for wanted in qt6-qpa-plugins qt6-translations-l10n fonts-arphic-uming libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -Eq "(^|, )$wanted( |,|$)" <<< "$depends" || fail "Depends lacks $wanted: $depends"
done
for unwanted in libqt6opengl6 libgl1 libglu1-mesa libjpeg62-turbo; do
  grep -Eq "(^|, )$unwanted( |,|$)" <<< "$depends" && fail "Depends names $unwanted, which the program does not use: $depends"
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "the description has no extended part"

dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files"
for path in ./usr/bin/sumcrow ./usr/share/doc/sumcrow/copyright ./usr/share/doc/sumcrow/changelog.gz \
            ./usr/share/man/man1/sumcrow.1.gz ./usr/share/applications/sumcrow.desktop \
            ./usr/share/applications/sumcrow-check.desktop \
            ./usr/share/mime/packages/sumcrow.xml ./usr/share/kio/servicemenus/sumcrow.desktop \
            ./usr/share/kio/servicemenus/sumcrow-verify.desktop; do
  grep -qx -- "$path" "$work/files" || fail "the package lacks $path"
done

dpkg-deb -x "$deb" "$work/root"
# The service menus: files and folders are digested (folders walked), check
# files verified, each action offered for its own types.
menus=$work/root/usr/share/kio/servicemenus
for pair in "sumcrow.desktop|以 Sumcrow 計算檢查碼|sumcrow --recursive %F|inode/directory" \
            "sumcrow-verify.desktop|以 Sumcrow 驗證檢查檔|sumcrow --check %f|text/x-sfv"; do
  IFS='|' read -r file label command type <<< "$pair"
  grep -qx "Name=$label" "$menus/$file" || fail "$file offers no action named $label"
  grep -qx "Exec=$command" "$menus/$file" || fail "$file does not run '$command'"
  grep -q "^MimeType=.*$type;" "$menus/$file" || fail "$file is not offered for $type"
  grep -q "^Actions=" "$menus/$file" || fail "$file names no Actions"
done
version=$(dpkg-deb -f "$deb" Version)
latest=$(zcat "$work/root/usr/share/doc/sumcrow/changelog.gz" | sed -n '1s/^sumcrow (\([^)]*\)).*/\1/p')
[ "$latest" = "$version" ] || fail "the changelog's latest entry is '$latest', the package's version $version"

if command -v lintian > /dev/null; then
  lintian --allow-root "$deb" > "$work/lintian" 2>&1 || true
  if grep -E '^(E|W): ' "$work/lintian"; then
    fail "lintian reports errors or warnings"
  fi
else
  fail "lintian is not installed (scripts/setup.sh installs it)"
fi
echo "deb_check: passed"
