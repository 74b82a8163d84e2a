#!/usr/bin/env bash
# Draws the about box's picture: a crow on a branch under a dusk sky, with a
# column of checksum digits behind it. 100 x 200 pixels, colour, saved as a
# progressive JPEG (ImageMagick's "-interlace Plane"), without metadata so
# that the file is the same on every run.
# Usage: scripts/make_about_picture.sh [output.jpg]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/app/resources/about.jpg}
font=$(fc-match -f '%{file}' 'DejaVu Sans Mono:bold')

convert -size 100x200 gradient:'#1d2b64-#f8a65c' \
  -font "$font" -pointsize 9 -fill '#ffffff38' \
  -annotate +4+14 'D41D8CD9' -annotate +52+26 '8F00B204' \
  -annotate +6+44 'E9800998' -annotate +50+58 'ECF8427E' \
  -annotate +4+172 'CBF43926' -annotate +52+186 '00000000' \
  -fill '#fff4c8' -draw 'circle 22,64 22,75' \
  -fill '#5d4f62' -draw 'circle 28,60 28,71' \
  -stroke '#4a2c17' -strokewidth 5 -draw 'line 0,156 100,146' -stroke none \
  -fill '#4a2c17' -draw 'polygon 70,150 84,136 88,138 76,150' \
  -stroke '#e0a030' -strokewidth 2 -draw 'line 50,140 48,153' -draw 'line 58,139 58,152' -stroke none \
  -fill '#101018' \
  -draw 'ellipse 52,118 19,26 0,360' \
  -draw 'polygon 38,130 22,166 32,164 48,138' \
  -draw 'circle 63,88 63,100' \
  -fill '#e0a030' -draw 'polygon 72,83 90,89 72,95' \
  -fill '#ffffff' -draw 'circle 67,85 67,87' \
  -fill '#2a2a3a' -draw 'ellipse 47,116 12,20 0,360' \
  -strip -sampling-factor 2x2 -quality 90 -interlace Plane "JPEG:$out"
