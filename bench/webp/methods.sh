#!/usr/bin/env bash
# Measures libwebp's encoder effort on 12-megapixel photographs, to choose what the WebP writer
# uses: the method (0 to 6) for lossy coding at the program's JPEG quality, and the library's
# lossless presets (level 0 to 6, each a method and a search effort) for lossless coding. Prints
# one line per setting: encoding time (median of RUNS, cwebp's own figure, without reading the
# input), file size and, lossy, the PSNR of the decoded picture against its source (from one more
# run), as methods trade size against fidelity at one quality. cwebp is libwebp's own tool, with
# the library's default settings but for those named here, as platform/webp sets them.
#
# Usage: bench/webp/methods.sh [INPUTS_DIR]
#   INPUTS_DIR  benchmark inputs of bench/make-inputs.sh (built there when missing)
#   RUNS        timed runs per figure (default 3)
#   LOSSLESS_PICTURES  how many of the photographs are also coded lossless (default 1; slow)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
inputs=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/velto-bench-inputs}
runs=${RUNS:-3}
lossless_pictures=${LOSSLESS_PICTURES:-1}
bash "$root/bench/make-inputs.sh" "$inputs"

# The median of the encoding times cwebp -v reports for a command, the file's size and its PSNR.
measure() {
  local out=$1
  shift
  local times=()
  for ((run = 0; run < runs; run++)); do
    times+=("$(cwebp -v "$@" -o "$out" 2>&1 | sed -n 's/^Time to encode picture: *\([0-9.]*\)s.*/\1/p')")
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  local psnr="   exact"
  [[ " $* " == *" -z "* ]] ||
    psnr="$(cwebp -print_psnr "$@" -o "$out" 2>&1 | sed -n 's/.*Total: *\([0-9.]*\).*/\1/p') dB"
  printf '%8.2f s %10d bytes %11s\n' "$median" "$(stat -c %s "$out")" "$psnr"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "picture                          coding     effort   encode time   size            PSNR"
for jpeg in "$inputs"/photo12-*.jpg; do
  for method in 0 1 2 3 4 5 6; do
    printf '%-32s lossy q89  m%d  ' "$(basename "$jpeg" .jpg)" "$method"
    measure "$work/out.webp" -q 89 -m "$method" "$jpeg"
  done
done
# Lossless coding has a second knob beside the method, the effort of its search for matches;
# the library's presets pair the two (level 6 is its default, method 4 at effort 75).
for jpeg in $(ls "$inputs"/photo12-*.jpg | head -n "$lossless_pictures"); do
  for level in 0 1 2 3 4 5 6; do
    printf '%-32s lossless   z%d  ' "$(basename "$jpeg" .jpg)" "$level"
    measure "$work/out.webp" -z "$level" "$jpeg"
  done
done
