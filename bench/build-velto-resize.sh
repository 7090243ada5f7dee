#!/usr/bin/env bash
# What the benchmarks that run velto-resize as a user does share: the inputs of
# bench/make-inputs.sh in INPUTS_DIR (built when missing), then velto-resize built (Release,
# without the window) in BUILD_DIR (default build/bench). Prints the program's path.
# Usage: bench/build-velto-resize.sh INPUTS_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
bash "$root/bench/make-inputs.sh" "$1" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_WITH_GUI=OFF -DVELTO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target velto-resize >/dev/null
echo "$build/bin/velto-resize"
