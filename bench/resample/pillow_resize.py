"""Times Pillow's Lanczos resize of the same pixels the C++ benchmark uses, inside this process.

usage: pillow_resize.py LARGE.ppm SMALL.ppm     prints: REDUCE_MS ENLARGE_MS (medians of 15)
"""
import statistics
import sys
import time

from PIL import Image


def median_ms(body, runs=15):
    body()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        body()
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times)


def main():
    large = Image.open(sys.argv[1])
    small = Image.open(sys.argv[2])
    large.load()
    small.load()
    lanczos = getattr(Image, "Resampling", Image).LANCZOS
    reduce_ms = median_ms(lambda: large.resize(small.size, lanczos))
    enlarge_ms = median_ms(lambda: small.resize(large.size, lanczos))
    print(f"{reduce_ms:.2f} {enlarge_ms:.2f}")


if __name__ == "__main__":
    main()
