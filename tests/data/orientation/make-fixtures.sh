#!/usr/bin/env bash
# Makes the eight EXIF orientation fixtures in this folder: orientation-N.jpg holds the upright
# picture stored turned so that applying Orientation N shows it upright again. Needs ImageMagick
# and exiftool. Each fixture is checked against the upright picture with ImageMagick's own
# -auto-orient before it is kept.
#
# The upright picture is 56 x 24 (not square, so a transposed index shows) in four flat
# quadrants whose edges fall on 8-pixel block edges in every orientation; 4:4:4 sampling keeps
# the blocks 8 x 8, so the eight files decode to nearly the same upright pixels.
#
#   upright:  red    (0..31, 0..15)   green  (32..55, 0..15)
#             blue   (0..31, 16..23)  yellow (32..55, 16..23)
set -euo pipefail
cd "$(dirname "$0")"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

convert -size 56x24 'xc:rgb(230,210,40)' \
  -fill 'rgb(220,40,40)' -draw 'rectangle 0,0 31,15' \
  -fill 'rgb(40,180,60)' -draw 'rectangle 32,0 55,15' \
  -fill 'rgb(40,60,200)' -draw 'rectangle 0,16 31,23' \
  "$scratch/upright.png"

# What turns the upright picture into the stored one: the inverse of what each tag asks.
stored_from_upright=(
  [1]=""
  [2]="-flop"
  [3]="-rotate 180"
  [4]="-flip"
  [5]="-transpose"
  [6]="-rotate 270"
  [7]="-transverse"
  [8]="-rotate 90"
)

for n in 1 2 3 4 5 6 7 8; do
  out="orientation-$n.jpg"
  # shellcheck disable=SC2086  # the operation is one or two words
  convert "$scratch/upright.png" ${stored_from_upright[$n]} -strip -sampling-factor 1x1 -quality 95 "$out"
  exiftool -q -overwrite_original "-Orientation#=$n" "$out"
  convert "$out" -auto-orient "$scratch/check.png"
  error=$(compare -metric AE -fuzz 10% "$scratch/check.png" "$scratch/upright.png" null: 2>&1 || true)
  if [ "$error" != "0" ]; then
    echo "make-fixtures: $out does not show the upright picture ($error pixels differ)" >&2
    exit 1
  fi
done
echo "make-fixtures: orientation-1.jpg .. orientation-8.jpg written"
