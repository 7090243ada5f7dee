#!/usr/bin/env bash
# Builds velto-resize and the report's measuring programs (Release) and writes
# docs/performance.md: velto-resize against other tools on JPEG, BMP, GIF, PNG, WebP, HEIC, AVIF,
# JPEG XL and TIFF, the goals of the
# batch resize, the cost from 1 to 100 megapixels, the window on a folder of 10,000 pictures, the
# preview of a 12-megapixel photograph, the size panel on a folder of them and the GIF options
# against gifsicle.
# Usage: bench/report/run.sh [INPUTS_DIR]   (inputs built by bench/make-inputs.sh when missing)
# RUNS (default 5) runs per measurement, PICTURES (default 4) photographs per format;
# SCALE_INPUTS keeps the 1-100 megapixel pictures between runs. The component benchmarks of
# bench/resample, bench/platform and bench/gif run first, in a build of their own
# (BUILD_DIR_COMPONENTS, default build/report-components). About 20
# minutes on 2 cores with clean builds, 10 of them measuring.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
inputs=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/velto-bench-inputs}
build=${BUILD_DIR:-$root/build/report}
"$root/scripts/install-deps"
bash "$root/bench/make-inputs.sh" "$inputs"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_WITH_GUI=ON -DVELTO_BUILD_TESTS=OFF \
  -DVELTO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target velto-resize gif_decode_floor png_decode_floor heif_decode_floor avif_decode_floor \
  jxl_decode_floor tiff_decode_floor file_list_bench preview_bench size_panel_bench >/dev/null
# The component benchmarks, each in its own Release build without the window.
components=$(mktemp -d)
trap 'rm -rf "$components"' EXIT
components_build=${BUILD_DIR_COMPONENTS:-$root/build/report-components}
BUILD_DIR=$components_build bash "$root/bench/resample/run.sh" "$inputs" > "$components/resample.txt"
BUILD_DIR=$components_build bash "$root/bench/platform/run.sh" "$inputs" > "$components/platform.txt"
cmake --build "$components_build" --target gif_coding_bench >/dev/null
gif=$(ls "$inputs"/photo12-*.gif | head -1)
"$components_build/bench/gif/gif_coding_bench" "$gif" > "$components/gif.txt"

/usr/bin/python3 "$root/bench/report/report.py" --velto "$build/bin/velto-resize" \
  --gif-floor "$build/bench/report/gif_decode_floor" --png-floor "$build/bench/report/png_decode_floor" \
  --floor "heic=$build/bench/report/heif_decode_floor" --floor "avif=$build/bench/report/avif_decode_floor" \
  --floor "jxl=$build/bench/report/jxl_decode_floor" --floor "tif=$build/bench/report/tiff_decode_floor" \
  --file-list-bench "$build/bench/ui/file_list_bench" \
  --preview-bench "$build/bench/ui/preview_bench" --size-panel-bench "$build/bench/ui/size_panel_bench" \
  --inputs "$inputs" --scale-inputs "${SCALE_INPUTS:-$HOME/.cache/velto-report-scale}" \
  --notes "$root/bench/report/notes.md" --out "$root/docs/performance.md" \
  --runs "${RUNS:-5}" --pictures "${PICTURES:-4}" \
  --regenerate "RUNS=${RUNS:-5} PICTURES=${PICTURES:-4} bench/report/run.sh [INPUTS_DIR]" \
  --component "bench/resample/run.sh=$components/resample.txt" \
  --component "bench/platform/run.sh=$components/platform.txt" \
  --component "gif_coding_bench $(basename "$gif")=$components/gif.txt"
