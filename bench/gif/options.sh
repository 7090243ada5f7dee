#!/usr/bin/env bash
# Builds velto-resize (Release) and measures the goals of the GIF options, --keep-animation and
# --gif-palette adaptive, against gifsicle and ImageMagick (options_goals.py). The performance
# report, bench/report/run.sh, measures the same and prints it in docs/performance.md.
# Usage: bench/gif/options.sh [INPUTS_DIR]  (inputs built by bench/make-inputs.sh when missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
inputs=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/velto-bench-inputs}
build=${BUILD_DIR:-$root/build/bench}
bash "$root/bench/make-inputs.sh" "$inputs"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_WITH_GUI=OFF -DVELTO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target velto-resize >/dev/null
/usr/bin/python3 "$root/bench/gif/options_goals.py" "$build/cli/velto-resize" "$inputs" --runs "${RUNS:-7}"
