#!/usr/bin/env bash
# Builds the GIF loading fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in its own build folder and runs it, seeded with the GIF corpora.
#
#   tests/fuzz/run-gif-fuzz.sh [seconds]     (default 600)
#
# Findings are written to build-gif-fuzz/findings/, the grown corpus to build-gif-fuzz/corpus/.
set -euo pipefail

seconds="${1:-600}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-gif-fuzz"
corpora="${VELTO_CORPORA_DIR:-$root/../shared/corpora}"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cap="-DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION"

# The libraries, instrumented for coverage; the fuzz target itself stays out of the normal build.
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitize $cap" \
  -DVELTO_WITH_GUI=OFF -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCH=OFF > "$build/configure.log"
cmake --build "$build" --target velto_gif

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer $sanitize $cap -I"$root" \
  "$root/tests/fuzz/gif_load_fuzz.cpp" \
  "$build/gif/libvelto_gif.a" "$build/gif/coding/libvelto_gif_coding.a" \
  "$build/platform/graphics/libvelto_graphics.a" "$build/platform/bmp/libvelto_bmp.a" \
  "$build/platform/core/libvelto_core.a" \
  -o "$build/gif_load_fuzz"

mkdir -p "$build/corpus" "$build/findings"
seeds="$build/seeds"
rm -rf "$seeds" && mkdir -p "$seeds"
find "$corpora/gif" -name '*.gif' -exec cp {} "$seeds/" \;

cd "$build"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./gif_load_fuzz -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$build/findings/" corpus seeds
