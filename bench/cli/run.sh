#!/usr/bin/env bash
# Builds velto-resize (Release) and compares it with ImageMagick, libvips and Pillow on real
# photographs. Usage: bench/cli/run.sh [INPUTS_DIR]  (inputs built by make-inputs.sh when missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
inputs=${1:-$HOME/.cache/velto-bench-inputs}
build=${BUILD_DIR:-$root/build/bench}
[ -f "$inputs/.complete" ] || bash "$root/../shared/bench/make-inputs.sh" "$inputs"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_WITH_GUI=OFF -DVELTO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target velto-resize >/dev/null
/usr/bin/python3 "$root/bench/cli/compare.py" "$build/cli/velto-resize" "$inputs" --runs "${RUNS:-7}"
