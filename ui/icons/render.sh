#!/bin/sh
# Renders the icon's six sizes from its vector source (Debian's librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for size in 128 96 72 64 48 32; do
  rsvg-convert --width "$size" --height "$size" --format png kodrel.svg --output "kodrel-$size.png"
done
# The Windows installer's pictures, from the PNG sizes above.
python3 installer-bitmaps.py
