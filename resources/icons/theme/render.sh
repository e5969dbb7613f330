#!/bin/sh
# Draws the pictures of the image keys from the icon theme as the map names them, into one
# folder with the program's other pictures (those that no key of the map names).
# Usage: render.sh <map> <theme folder> <picture folder> <output folder>
set -eu
map=$1 theme=$2 pictures=$3 out=$4
mkdir -p "$out"
for f in "$pictures"/*.png; do
  key=$(basename "$f" .png)
  grep -q "^$key[[:space:]]" "$map" || cp "$f" "$out/"
done
grep -v '^#' "$map" | while read -r key icon size x y; do
  [ -n "$key" ] || continue
  svg="$theme/$icon"
  [ -r "$svg" ] || { echo "$map: error: $svg for $key cannot be read" >&2; exit 1; }
  size=${size:-16}
  if [ -n "${x:-}" ]; then
    # A mark: drawn small and placed on a clear 16 x 16 picture.
    rsvg-convert -w "$size" -h "$size" -o "$out/$key.mark.png" "$svg"
    convert -size 16x16 xc:none "$out/$key.mark.png" -geometry "+$x+$y" -composite \
      "PNG32:$out/$key.png"
    rm -f "$out/$key.mark.png"
  else
    rsvg-convert -w "$size" -h "$size" -o "$out/$key.png" "$svg"
  fi
done
