#!/usr/bin/env bash
# Makes the committed bitmaps of Quorvel's icon from its one drawing,
# data/icons/org.quorvel.Quorvel.svg: the hicolor theme's PNGs and the window's own
# 32 x 32 picture in 16 colours (app/icons/quorvel.xpm, one of them transparent).
# Needs librsvg2-bin and netpbm; run it after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
svg=data/icons/org.quorvel.Quorvel.svg
for size in 16 24 32 48 64 128 256; do
  dir=data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$dir/org.quorvel.Quorvel.png"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rsvg-convert -w 32 -h 32 -b white "$svg" -o "$tmp/icon.png"
rsvg-convert -w 32 -h 32 "$svg" -o "$tmp/alpha.png"
pngtopnm "$tmp/icon.png" | pnmquant 15 >"$tmp/icon.ppm" 2>/dev/null
pngtopnm -alpha "$tmp/alpha.png" | pamthreshold -simple -threshold=0.5 | pamtopnm >"$tmp/mask.pbm" 2>/dev/null ||
  pngtopnm -alpha "$tmp/alpha.png" | pgmtopbm -threshold -value 0.5 >"$tmp/mask.pbm"
ppmtoxpm -name quorvel_xpm -alphamask="$tmp/mask.pbm" "$tmp/icon.ppm" 2>/dev/null |
  sed -e 's/^static char \*quorvel_xpm\[\] = {/static const char* const quorvel_xpm[] = {\n\/* The program'"'"'s icon, made from data\/icons\/org.quorvel.Quorvel.svg by packaging\/make-icons.sh. *\//' \
  >app/icons/quorvel.xpm
