#!/bin/sh
# Draws the pictures of the image keys from the icon theme as the map names them, into one
# folder with the program's other pictures (those that no key of the map names); each also at
# twice its size, as key@2x.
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
  # Each twice: at its size, and at twice its size as key@2x for screens of more than one
  # device pixel a pixel.
  for k in 1 2; do
    name=$key
    [ "$k" = 1 ] || name=$key@2x
    if [ -n "${x:-}" ]; then
      # A mark: drawn small and placed on a clear 16 x 16 picture.
      rsvg-convert -w $((size * k)) -h $((size * k)) -o "$out/$name.mark.png" "$svg"
      convert -size $((16 * k))x$((16 * k)) xc:none "$out/$name.mark.png" \
        -geometry "+$((x * k))+$((y * k))" -composite "PNG32:$out/$name.png"
      rm -f "$out/$name.mark.png"
    else
      rsvg-convert -w $((size * k)) -h $((size * k)) -o "$out/$name.png" "$svg"
    fi
  done
done
