#!/usr/bin/env bash
# Builds the benchmarks' pictures from real photographs that Debian ships as desktop wallpapers:
# four 12-megapixel JPEGs as a camera writes them, the same pictures as 24-bit BMP, as
# 256-colour GIF and as 24-bit PNG, a 4096 x 4096 lossy WebP, and a 20-frame 1024 x 768
# animation.
#
#   bench/make-inputs.sh [OUTDIR]      default: $XDG_CACHE_HOME/velto-bench-inputs
#
# OUTDIR is finished when it holds .complete-3 (the third set of inputs); a finished folder is
# left alone (REBUILD=1 builds it again). Only "apt-get download" is used: nothing is installed.
# Needs ImageMagick 6, jpegtran (libjpeg-turbo-progs), cwebp (webp), heif-enc (libheif-examples),
# avifenc (libavif-bin), cjxl (libjxl-tools) and dpkg-deb;
# scripts/install-deps installs them. About four minutes on two cores.
set -euo pipefail

out=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/velto-bench-inputs}
if [ -f "$out/.complete-3" ] && [ "${REBUILD:-0}" != 1 ]; then exit 0; fi

# Debian's own binary names, so that no other "convert" earlier on PATH is taken.
im=$(command -v convert-im6.q16 || command -v convert)
identify=$(command -v identify-im6.q16 || command -v identify)
for tool in jpegtran cwebp heif-enc avifenc cjxl dpkg-deb apt-get sha256sum; do
  command -v "$tool" >/dev/null || { echo "make-inputs: $tool is missing" >&2; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Debian's ImageMagick policy keeps the pixel cache small enough that quantising a 12-megapixel
# picture spills to disk and takes minutes; a policy of our own lifts that while building.
mkdir "$work/policy"
cat > "$work/policy/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="4GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="512MP"/>
  <policy domain="resource" name="disk" value="8GiB"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH="$work/policy"

# The photographs, with their licences (all Creative Commons, by their photographers):
#   lomiri-wallpapers-20.04  Kleiber_by_Lukas_Baubkus.jpg          6028 x 3391  CC-BY-SA-3.0
#   lomiri-wallpapers-16.04  Dragonfly_by_Bolly.jpg                4224 x 3168  CC-BY-SA-4.0
#   lomiri-wallpapers-16.04  sunset_by_Aitzol_Berasategi.jpg       4272 x 2848  CC-BY-4.0
#   lomiri-wallpapers-16.04  Bridge_by_Sander_Klootwijk.jpg        4352 x 2448  CC-BY-SA-4.0
(cd "$work" && apt-get download -q lomiri-wallpapers-16.04 lomiri-wallpapers-20.04 >/dev/null 2>&1) || {
  echo "make-inputs: apt-get download of the wallpaper packages failed" >&2; exit 1; }
for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/root"; done
photos=$work/root/usr/share/backgrounds

# A newer package may ship other bytes; the figures are then not comparable with older reports.
while read -r sum name; do
  [ "$(sha256sum < "$photos/$name" | cut -d' ' -f1)" = "$sum" ] ||
    echo "make-inputs: $name is not the recorded version; figures may differ from earlier reports" >&2
done <<'SUMS'
6572410c09f4492c74ccadde133565a14c0161617d5917d4c820c66d65a44ba7 Kleiber_by_Lukas_Baubkus.jpg
af5af17841009732def24b09bb1e669a1b09d2b4bdeee7812c371101c30d2bb3 Dragonfly_by_Bolly.jpg
474dab6a4b9f94dc76c29dfe30e9f5db4af0fd2e33fe5d695f8152b371efca18 sunset_by_Aitzol_Berasategi.jpg
bd86b081f9975e2b83527f71e49b9271a8ab40885428395969d9f7d834d7f050 Bridge_by_Sander_Klootwijk.jpg
SUMS

# JPEG: the photographers' own DCT data, rewritten losslessly as baseline with standard tables
# (the packages hold progressive files; cameras write baseline). Crops and turns stay on MCU
# boundaries, so -perfect holds.
cd "$out"
jpegtran -copy none -perfect -crop 4000x3000+1008+200 "$photos/Kleiber_by_Lukas_Baubkus.jpg" > photo12-kleiber-4000x3000.jpg
jpegtran -copy none "$photos/Dragonfly_by_Bolly.jpg" > photo12-dragonfly-4224x3168.jpg
jpegtran -copy none -perfect -rotate 270 "$photos/sunset_by_Aitzol_Berasategi.jpg" > photo12-sunset-portrait-2848x4272.jpg
jpegtran -copy none -perfect -rotate 90 "$photos/Bridge_by_Sander_Klootwijk.jpg" > photo12-bridge-portrait-2448x4352.jpg

for jpg in photo12-*.jpg; do
  # BMP as most programs write it: BITMAPINFOHEADER, bottom-up, 24 bits, no palette.
  "$im" "$jpg" -alpha off -type TrueColor "bmp3:${jpg%.jpg}.bmp"
  # GIF: 256 colours chosen for the picture, Floyd-Steinberg dithered.
  "$im" "$jpg" -dither FloydSteinberg -colors 256 "${jpg%.jpg}.gif"
  # PNG as a screenshot tool or an editor writes a photograph: 8-bit RGB, zlib's default level.
  "$im" "$jpg" -alpha off "png24:${jpg%.jpg}.png"
done

# WebP as the web serves it: lossy at the batch's default quality, from the middle 4096 x 4096 of
# the Kleiber photograph enlarged to that height.
"$im" "$photos/Kleiber_by_Lukas_Baubkus.jpg" -resize x4096 -gravity center -crop 4096x4096+0+0 +repage \
  "$work/square.ppm"
cwebp -quiet -q 89 "$work/square.ppm" -o photo16-kleiber-4096x4096.webp

# HEIC, AVIF, JPEG XL and TIFF as phones, the web and photo editors write them: the Kleiber
# photograph, lossy at the batch's default quality (for AVIF the quantizer that quality maps to),
# TIFF with LZW and the horizontal predictor.
k=photo12-kleiber-4000x3000
heif-enc -q 89 -o "$k.heic" "$k.png" >/dev/null
avifenc -j 2 -s 6 --min 7 --max 7 --minalpha 0 --maxalpha 0 "$k.png" "$k.avif" >/dev/null
cjxl "$k.png" "$k.jxl" -q 89 >/dev/null 2>&1
"$im" "$k.jpg" -alpha off -compress lzw -define tiff:predictor=2 "$k.tif"

# The animation: 20 whole frames of 1024 x 768 panning across the Kleiber photograph, 80 ms
# each, looping for ever, in one shared palette.
frames=()
for i in $(seq 0 19); do
  frames+=( \( -clone 0 -crop "1024x768+$((i * 48))+$((i * 12))" +repage \) )
done
"$im" "$photos/Kleiber_by_Lukas_Baubkus.jpg" -resize 2048x "${frames[@]}" -delete 0 \
  -dither FloydSteinberg +remap -set delay 8 -loop 0 anim20-kleiber-1024x768.gif

{
  echo "# built by bench/make-inputs.sh on $(date -u +%Y-%m-%dT%H:%MZ)"
  for deb in "$work"/*.deb; do dpkg-deb -f "$deb" Package Version | paste -sd' '; done
  "$im" -version | head -1
  echo
  "$identify" -format '%f %wx%h %m %b\n' photo12-*.jpg photo12-*.bmp photo12-*.gif photo12-*.png
  echo "photo16-kleiber-4096x4096.webp: $(cwebp -version) $(stat -c %s photo16-kleiber-4096x4096.webp)b"
  for f in "$k".heic "$k".avif "$k".jxl "$k".tif; do echo "$f: $(stat -c %s "$f")b"; done
  dpkg-query -W libheif1 libavif15 libjxl0.7 libtiff6 | paste -sd' '
  echo "anim20-kleiber-1024x768.gif: $("$identify" anim20-kleiber-1024x768.gif | wc -l) frames"
  echo
  sha256sum ./*.jpg ./*.bmp ./*.gif ./*.png ./*.webp ./*.heic ./*.avif ./*.jxl ./*.tif
} > PROVENANCE.txt
touch .complete-3
echo "make-inputs: $(ls | wc -l) files in $out"
