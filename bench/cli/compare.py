#!/usr/bin/python3
"""Resizes the same photographs to 640 with velto-resize and with other tools, one file per
process as a user runs it, and prints the median wall time, peak memory and ratios.

Usage: compare.py VELTO_RESIZE INPUTS_DIR [--runs N]
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

from processes import make_batch, run

IMAGEMAGICK = shutil.which("convert-im6.q16") or "convert"
PILLOW = ("from PIL import Image; import sys; im = Image.open(sys.argv[1]); im.load(); "
          "w, h = im.size; f = 640 / max(w, h); "
          "im.resize((round(w * f), round(h * f)), Image.LANCZOS).save(sys.argv[2], quality=89)")


def measure(argv, cwd, runs):
    """Median wall seconds and largest peak resident memory (MiB) over runs."""
    results = [run(argv, cwd) for _ in range(runs)]
    return statistics.median(seconds for seconds, _ in results), max(peak for _, peak in results) / (1024 * 1024)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velto")
    parser.add_argument("inputs")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    velto = os.path.abspath(args.velto)

    pictures = sorted(f for f in os.listdir(args.inputs) if f.startswith("photo12-") and f.endswith(".jpg"))
    if not pictures:
        sys.exit(f"no photo12-*.jpg in {args.inputs}")
    work = tempfile.mkdtemp(prefix="velto-cli-bench-")
    try:
        for name in pictures[:2]:
            jpeg = os.path.join(work, name)
            shutil.copy(os.path.join(args.inputs, name), jpeg)
            bmp_name = name[:-4] + ".bmp"
            bmp = os.path.join(work, bmp_name)
            shutil.copy(os.path.join(args.inputs, bmp_name), bmp)
            rows = [
                ("velto-resize quality", [velto, "-s", "640", "-m", "prefix", name]),
                ("velto-resize fast", [velto, "-s", "640", "-g", "fast", "-m", "prefix", name]),
                ("djpeg -dct float (decode floor)", ["djpeg", "-dct", "float", "-outfile", "/dev/null", name]),
                ("ImageMagick", [IMAGEMAGICK, name, "-filter", "Lanczos", "-resize", "640x640", "-quality", "89", "im.jpg"]),
                ("vips resize (full decode)", ["vips", "resize", name, "vips.jpg[Q=89]", str(640 / 4000), "--kernel", "lanczos3"]),
                ("vipsthumbnail", ["vipsthumbnail", name, "-s", "640", "-o", "thumb.jpg[Q=89]"]),
                ("Pillow", ["/usr/bin/python3", "-c", PILLOW, name, "pil.jpg"]),
                ("velto-resize quality, BMP", [velto, "-s", "640", "-m", "prefix", bmp_name]),
                ("ImageMagick, BMP", [IMAGEMAGICK, bmp_name, "-filter", "Lanczos", "-resize", "640x640", "im.bmp"]),
            ]
            print(f"\n{name} ({os.path.getsize(jpeg) / 1e6:.1f} MB), median of {args.runs} runs")
            results = {label: measure(argv, work, args.runs) for label, argv in rows}
            ours = results["velto-resize quality"][0]
            print(f"{'':34} {'ms':>8} {'peak MiB':>9} {'vs ours':>8}")
            for label, (seconds, peak) in results.items():
                print(f"{label:34} {seconds * 1000:8.1f} {peak:9.1f} {seconds / ours:8.2f}")
            floor = results["djpeg -dct float (decode floor)"][0]
            print(f"quality grade / djpeg: {ours / floor:.2f} (target <= 1.5); "
                  f"ImageMagick / ours: {results['ImageMagick'][0] / ours:.2f} (target >= 5); "
                  f"vips resize / ours: {results['vips resize (full decode)'][0] / ours:.2f} (target >= 2); "
                  f"BMP: ImageMagick / ours: {results['ImageMagick, BMP'][0] / results['velto-resize quality, BMP'][0]:.2f} (target >= 5)")

        # A batch of 20 files, one process, with one and with two jobs.
        batch, files = make_batch(args.inputs, pictures, work)
        one, _ = measure([velto, "-s", "640", "-m", "prefix", "-y"] + files, batch, max(1, args.runs // 3))
        two, _ = measure([velto, "-s", "640", "-m", "prefix", "-y", "-j", "2"] + files, batch, max(1, args.runs // 3))
        print(f"\n20 files: --jobs 1 {one * 1000:.0f} ms, --jobs 2 {two * 1000:.0f} ms, speed-up {one / two:.2f} (target >= 1.7)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
