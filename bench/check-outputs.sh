#!/usr/bin/env bash
# The bytes velto-resize writes for the benchmarks' JPEG, GIF and BMP photographs, against the
# digests recorded in bench/outputs.sha256: a change meant to add formats or options must leave
# them as they are.
#
#   bench/check-outputs.sh VELTO_RESIZE [INPUTS_DIR]     compare (exit status 1 on a difference)
#   RECORD=1 bench/check-outputs.sh VELTO_RESIZE ...      write bench/outputs.sha256 anew
#
# INPUTS_DIR is made by bench/make-inputs.sh when missing. About a minute on two cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
velto=$(realpath "$1")
inputs=${2:-${XDG_CACHE_HOME:-$HOME/.cache}/velto-bench-inputs}
bash "$root/bench/make-inputs.sh" "$inputs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/.config

run() {  # a name for the run, then velto-resize's arguments before the files
  local name=$1; shift
  mkdir "$work/$name"
  (cd "$inputs" && cp photo12-*.jpg photo12-*.gif photo12-*.bmp anim20-*.gif "$work/$name/")
  (cd "$work/$name" && "$velto" "$@" -- photo12-*.jpg photo12-*.gif photo12-*.bmp anim20-*.gif >/dev/null)
  (cd "$work/$name" && sha256sum resize*/* | sed "s|^\([0-9a-f]*  \)[^/]*/|\1$name/|")
}

{
  run quality resize -s 640
  run fast resize -s 640 -g fast
  run animation resize -s 640 -a -p adaptive
  run right rotate -t right
} > "$work/outputs.sha256"

if [ "${RECORD:-0}" = 1 ]; then
  cp "$work/outputs.sha256" "$root/bench/outputs.sha256"
  echo "check-outputs: recorded $(wc -l < "$work/outputs.sha256") outputs"
elif diff -u "$root/bench/outputs.sha256" "$work/outputs.sha256"; then
  echo "check-outputs: all $(wc -l < "$work/outputs.sha256") outputs have the recorded bytes"
else
  echo "check-outputs: outputs differ from bench/outputs.sha256" >&2
  exit 1
fi
