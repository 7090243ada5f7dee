#!/usr/bin/env bash
# Builds velto-resize (Release) and compares it with ImageMagick, libvips and Pillow on real
# photographs; with --goals, measures instead the batch resize's own speed and memory goals
# against djpeg (goals.py; BEFORE=path/to/an/older/velto-resize adds it to the same turns).
# Usage: bench/cli/run.sh [--goals] [INPUTS_DIR]  (inputs built by make-inputs.sh when missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
goals=0
if [ "${1:-}" = "--goals" ]; then goals=1; shift; fi
inputs=${1:-$HOME/.cache/velto-bench-inputs}
build=${BUILD_DIR:-$root/build/bench}
[ -f "$inputs/.complete" ] || bash "$root/../shared/bench/make-inputs.sh" "$inputs"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_WITH_GUI=OFF -DVELTO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target velto-resize >/dev/null
if [ $goals = 1 ]; then
  /usr/bin/python3 "$root/bench/cli/goals.py" "$build/cli/velto-resize" "$inputs" --runs "${RUNS:-9}" \
    ${BEFORE:+--before "$BEFORE"}
else
  /usr/bin/python3 "$root/bench/cli/compare.py" "$build/cli/velto-resize" "$inputs" --runs "${RUNS:-7}"
fi
