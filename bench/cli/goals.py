#!/usr/bin/python3
"""The batch resize's speed and memory goals on 12-megapixel baseline JPEGs, one file per process
as a user runs it:

  1. quality grade to 640: at most 1.5 times `djpeg -dct float` on the same file;
  2. a batch of 20 such files with --jobs 2 at least 1.7 times as fast as with --jobs 1;
  3. peak memory at most 1.25 times the decoded 24-bit pixels plus 32 MiB.

The commands compared are run in turns (A B A B ...), so that a machine busy with other work
slows all of them alike; medians are printed. With --before, an older velto-resize is measured in
the same turns, and its figures are printed beside the new ones.

Usage: goals.py VELTO_RESIZE INPUTS_DIR [--before OLD_VELTO_RESIZE] [--runs N] [--batch-runs N]
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

from processes import make_batch, peak_memory, run

MIB = 1024 * 1024


def in_turns(commands, cwd, runs):
    """{label: (median seconds, largest peak bytes)} with the commands run in turns."""
    times = {label: [] for label in commands}
    peaks = {label: 0 for label in commands}
    for _ in range(runs):
        for label, argv in commands.items():
            times[label].append(run(argv, cwd))
    for label, argv in commands.items():
        peaks[label] = peak_memory(argv, cwd)
    return {label: (statistics.median(times[label]), peaks[label]) for label in commands}


def jpeg_size(path):
    """Width and height from the first start-of-frame marker."""
    with open(path, "rb") as f:
        data = f.read()
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            i += 1
            continue
        marker = data[i + 1]
        if marker in (0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF):
            return int.from_bytes(data[i + 7:i + 9], "big"), int.from_bytes(data[i + 5:i + 7], "big")
        i += 2 + int.from_bytes(data[i + 2:i + 4], "big")
    sys.exit(f"no frame header in {path}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velto")
    parser.add_argument("inputs")
    parser.add_argument("--before", help="an older velto-resize measured in the same turns")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--batch-runs", type=int, default=3)
    args = parser.parse_args()
    builds = {"velto": os.path.abspath(args.velto)}
    if args.before:
        builds["before"] = os.path.abspath(args.before)

    pictures = sorted(f for f in os.listdir(args.inputs) if f.startswith("photo12-") and f.endswith(".jpg"))
    if not pictures:
        sys.exit(f"no photo12-*.jpg in {args.inputs}")
    work = tempfile.mkdtemp(prefix="velto-goals-")
    try:
        print(f"median of {args.runs} runs in turns; limits: time <= 1.5 x djpeg, "
              "peak <= 1.25 x 24-bit pixels + 32 MiB")
        print(f"{'picture':38} {'build':7} {'ms':>7} {'djpeg ms':>8} {'ratio':>6} {'peak MiB':>8} {'limit':>6}")
        for name in pictures:
            shutil.copy(os.path.join(args.inputs, name), os.path.join(work, name))
            width, height = jpeg_size(os.path.join(work, name))
            limit = 1.25 * width * height * 3 + 32 * MIB
            commands = {"djpeg": ["djpeg", "-dct", "float", "-outfile", "/dev/null", name]}
            for build, path in builds.items():
                commands[build] = [path, "-s", "640", "-m", "prefix", name]
            results = in_turns(commands, work, args.runs)
            floor = results["djpeg"][0]
            for build in builds:
                seconds, peak = results[build]
                print(f"{name:38} {build:7} {seconds * 1000:7.1f} {floor * 1000:8.1f} {seconds / floor:6.2f} "
                      f"{peak / MIB:8.1f} {limit / MIB:6.1f}")

        batch, files = make_batch(args.inputs, pictures, work)
        commands = {}
        for build, path in builds.items():
            for jobs in (1, 2):
                commands[(build, jobs)] = [path, "-s", "640", "-m", "prefix", "-y", "-j", str(jobs)] + files
        results = in_turns(commands, batch, args.batch_runs)
        print(f"\n20 files, median of {args.batch_runs} runs in turns; limit: speed-up >= 1.7")
        for build in builds:
            one, two = results[(build, 1)][0], results[(build, 2)][0]
            print(f"{build:7} --jobs 1 {one * 1000:7.0f} ms, --jobs 2 {two * 1000:7.0f} ms, speed-up {one / two:.2f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
