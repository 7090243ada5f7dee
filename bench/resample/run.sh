#!/usr/bin/env bash
# Builds the resampling and rotation benchmarks (Release), prepares the pictures, and prints in
# one run: Stretch ("Lanczos3", 4000x3000 <-> 640x480) against Pillow's resize of the same pixels
# and against the scalar reference path, and the reduction of the picture with alpha against the
# same without; RotateBitmap on 12 megapixels against a plain copy.
#
#   bash bench/resample/run.sh [INPUTS]
#
# INPUTS: a folder built by bench/make-inputs.sh; without one it is built (a few
# minutes) into $XDG_CACHE_HOME/velto-bench-inputs. BUILD_DIR overrides the build folder,
# PYTHON the interpreter that has Pillow (Debian's python3-pil).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$repo/build-resample-bench}
python=${PYTHON:-/usr/bin/python3}
inputs=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/velto-bench-inputs}
photo=photo12-kleiber-4000x3000.jpg

bash "$repo/bench/make-inputs.sh" "$inputs"
if command -v convert-im6.q16 >/dev/null; then im=convert-im6.q16; else im=convert; fi

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTO_WITH_GUI=OFF \
  -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target stretch_bench rotate_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same pixels for both programs: the photograph decoded once, and a 640x480 picture of it.
djpeg -pnm "$inputs/$photo" > "$work/large.ppm"
$im "$work/large.ppm" -filter Lanczos -resize '640x480!' "$work/small.ppm"

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
read -r pillow_reduce pillow_enlarge < <("$python" "$here/pillow_resize.py" "$work/large.ppm" "$work/small.ppm")
echo "Pillow $("$python" -c 'import PIL; print(PIL.__version__)') Image.resize(LANCZOS), median of 15: reduce $pillow_reduce ms, enlarge $pillow_enlarge ms"
"$build/bench/resample/stretch_bench" "$work/large.ppm" "$work/small.ppm" "$pillow_reduce" "$pillow_enlarge"
"$build/bench/resample/rotate_bench" "$work/large.ppm"
