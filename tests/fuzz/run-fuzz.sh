#!/usr/bin/env bash
# Builds one libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer in its
# own build folder and runs it for the given time, seeded with the conformance corpora.
#
#   tests/fuzz/run-fuzz.sh TARGET [seconds]     (default 600)
#
# TARGET is one of the add_fuzz_target names in tests/fuzz/CMakeLists.txt. Findings go to
# build-fuzz/TARGET/findings/, the grown corpus to build-fuzz/TARGET/corpus/.
set -euo pipefail

target="${1:?usage: run-fuzz.sh TARGET [seconds]}"
seconds="${2:-600}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-fuzz"
corpora="${VELTO_CORPORA_DIR:-$root/tests/data/corpora}"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cap="-DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION"

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $sanitize $cap" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitize $cap" \
  -DVELTO_WITH_GUI=OFF -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCH=OFF -DVELTO_BUILD_FUZZ=ON \
  > "$build/configure.log"
cmake --build "$build" -j2 --target "$target"

case "$target" in
  gif_*) patterns=('*.gif') ;;
  bmp_*) patterns=('*.bmp') ;;
  jpeg_* | exif_*) patterns=('*.jpg') ;;
  png_*) patterns=('*.png') ;;
  webp_*) patterns=('*.webp') ;;
  heif_*) patterns=('*.heic' '*.heif') ;;
  avif_*) patterns=('*.avif') ;;
  tiff_*) patterns=('*.tif' '*.tiff') ;;
  jxl_*) patterns=('*.jxl') ;;
  *) patterns=('*.gif' '*.bmp' '*.jpg') ;;
esac

work="$build/$target"
mkdir -p "$work/corpus" "$work/findings"
rm -rf "$work/seeds" && mkdir -p "$work/seeds"
for pattern in "${patterns[@]}"; do
  find "$corpora" -type f -iname "$pattern" -size -64k -exec cp {} "$work/seeds/" \;
done

# The corpora hold no TIFF or JPEG XL files: seeds are made from their small PNG files by the
# formats' own tools, in the layouts the readers take apart.
mapfile -t small_pngs < <(find "$corpora" -type f -iname '*.png' -size -4k | sort | head -n 20)
case "$target" in
  tiff_*)
    for png in "${small_pngs[@]}"; do
      name="$(basename "$png" .png)"
      convert "$png" -compress lzw "$work/seeds/$name-lzw.tif" 2>/dev/null || true
      convert "$png" -compress zip -define tiff:tile-geometry=16x16 "$work/seeds/$name-tiles.tif" 2>/dev/null || true
      convert "$png" -compress jpeg "$work/seeds/$name-jpeg.tif" 2>/dev/null || true
      convert "$png" -colorspace cmyk "$work/seeds/$name-cmyk.tif" 2>/dev/null || true
    done ;;
  jxl_*)
    for png in "${small_pngs[@]}"; do
      name="$(basename "$png" .png)"
      cjxl -q 100 "$png" "$work/seeds/$name-lossless.jxl" >/dev/null 2>&1 || true
      cjxl -d 2 "$png" "$work/seeds/$name-lossy.jxl" >/dev/null 2>&1 || true
    done ;;
esac

cd "$work"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" corpus seeds
