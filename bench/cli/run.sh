#!/usr/bin/env bash
# Builds velto-resize (Release) and measures the batch resize's own speed and memory goals
# against djpeg (goals.py); BEFORE=path/to/an/older/velto-resize adds it to the same turns. The
# comparison with other tools is part of the performance report, bench/report/run.sh.
# Usage: bench/cli/run.sh [INPUTS_DIR]  (inputs built by bench/make-inputs.sh when missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
inputs=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/velto-bench-inputs}
velto=$(bash "$root/bench/build-velto-resize.sh" "$inputs")
/usr/bin/python3 "$root/bench/cli/goals.py" "$velto" "$inputs" --runs "${RUNS:-9}" \
  ${BEFORE:+--before "$BEFORE"}
