#!/usr/bin/env bash
# Builds velto-resize (Release) and measures the goals of the GIF options, --keep-animation and
# --gif-palette adaptive, against gifsicle and ImageMagick (options_goals.py). The performance
# report, bench/report/run.sh, measures the same and prints it in docs/performance.md.
# Usage: bench/gif/options.sh [INPUTS_DIR]  (inputs built by bench/make-inputs.sh when missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
inputs=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/velto-bench-inputs}
velto=$(bash "$root/bench/build-velto-resize.sh" "$inputs")
/usr/bin/python3 "$root/bench/gif/options_goals.py" "$velto" "$inputs" --runs "${RUNS:-7}"
