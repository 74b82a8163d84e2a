#!/usr/bin/env bash
# Installs every Debian 12 package Sumcrow needs to build, test, benchmark and
# run. Packages already present are skipped; apt-get update runs once, and only
# when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6svg6
  qt6-qpa-plugins
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick xclip
  fonts-arphic-uming fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  libssl-dev zlib1g-dev libx11-dev
  desktop-file-utils file qt6-translations-l10n librsvg2-bin
  tigervnc-standalone-server tigervnc-tools iproute2 python3
  shared-mime-info xdg-utils libfile-mimeinfo-perl
  dpkg-dev fakeroot lintian man-db openssl
  cksfv rhash hashdeep
  librust-blake3-dev libxxhash-dev b3sum xxhash
  qt6-l10n-tools qt6-tools-dev
  dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
  else
    SUDO=
  fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
