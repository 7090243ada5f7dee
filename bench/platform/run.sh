#!/usr/bin/env bash
# Times the platform's JPEG decode and BMP load/save against djpeg and cp, on a 12-megapixel
# photograph, and prints medians and ratios.
#
# Usage: bench/platform/run.sh [INPUTS_DIR]
#   INPUTS_DIR  benchmark inputs of bench/make-inputs.sh (built there when missing;
#               default: $XDG_CACHE_HOME/velto-bench-inputs)
#   BUILD_DIR   Release build folder (default: build-bench in the repository)
#   RUNS        timed runs per figure (default 9)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
INPUTS=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/velto-bench-inputs}
BUILD=${BUILD_DIR:-$ROOT/build-bench}
RUNS=${RUNS:-9}

JPEG=$INPUTS/photo12-kleiber-4000x3000.jpg
BMP=$INPUTS/photo12-kleiber-4000x3000.bmp
if ! bash "$ROOT/bench/make-inputs.sh" "$INPUTS"; then
  # No photographs to be had: a photo-like stand-in of the same size (smooth plasma with fine
  # noise), encoded as a camera would (baseline 4:2:0).
  echo "make-inputs.sh failed; using a synthetic 4000 x 3000 stand-in instead of a photograph" >&2
  mkdir -p "$INPUTS/synthetic"
  JPEG=$INPUTS/synthetic/plasma12-4000x3000.jpg
  BMP=$INPUTS/synthetic/plasma12-4000x3000.bmp
  convert -seed 12 -size 4000x3000 plasma:fractal -blur 0x1.5 -attenuate 0.3 +noise Gaussian \
    -quality 90 -sampling-factor 2x2 -interlace none "$JPEG"
  convert "$JPEG" -alpha off -type TrueColor "bmp3:$BMP"
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_WITH_GUI=OFF \
  -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target platform_io_bench >/dev/null

"$BUILD/bench/platform/platform_io_bench" "$JPEG" "$BMP" --runs "$RUNS"
