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
  *) patterns=('*.gif' '*.bmp' '*.jpg') ;;
esac

work="$build/$target"
mkdir -p "$work/corpus" "$work/findings"
rm -rf "$work/seeds" && mkdir -p "$work/seeds"
for pattern in "${patterns[@]}"; do
  find "$corpora" -type f -iname "$pattern" -size -64k -exec cp {} "$work/seeds/" \;
done

cd "$work"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" corpus seeds
