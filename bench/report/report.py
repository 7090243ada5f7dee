#!/usr/bin/python3
"""Measures velto-resize against other tools and against its own goals, and writes the
performance report (docs/performance.md). run.sh builds the programs and calls this script.

Every command runs as its own process, as a user runs it; the commands compared on one file run
in turns (A B C A B C ...), so that a machine busy with other work slows all of them alike.
Times are medians of the runs; peak memory is the maximum resident set size of one more run, started
by GNU time.

Usage: report.py --velto PATH --gif-floor PATH [--file-list-bench PATH] [--preview-bench PATH]
                 [--size-panel-bench PATH]
                 --inputs DIR --scale-inputs DIR --notes FILE --out FILE [--runs N] [--pictures N]
"""
import argparse
import datetime
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(ROOT, "bench", "cli"))
sys.path.insert(0, os.path.join(ROOT, "bench", "gif"))
from goals import in_turns, jpeg_size  # noqa: E402
from processes import make_batch  # noqa: E402
import options_goals  # noqa: E402

MIB = 1024 * 1024
IMAGEMAGICK = shutil.which("convert-im6.q16") or "convert"
# Pillow resizes palette images with the nearest neighbour whatever filter is asked for, so
# GIF pictures become RGB first; saving a GIF quantizes them again.
PILLOW = ("from PIL import Image; import sys; im = Image.open(sys.argv[1]); im.load(); "
          "im = im if im.mode in ('RGB', 'L') else im.convert('RGB'); w, h = im.size; f = 640 / max(w, h); "
          "im.resize((round(w * f), round(h * f)), Image.LANCZOS).save(sys.argv[2], quality=89)")
SCALE_MEGAPIXELS = (1, 4, 12, 25, 50, 100)
# Sizes from here on are measured fewer times: one run of the largest takes seconds.
BIG_MEGAPIXELS = 50
SCALE_SOURCE = "photo12-kleiber-4000x3000.jpg"
# The preview's click-to-paint time before a JPEG preview was decoded at a reduced DCT scale, the
# goal being half of it: bench/ui/PreviewBench.cpp built from commit 9047edc, the median of 10
# runs' medians (20 clicks each) in turns with the reduced decode (A B A B) on the machine of the
# report, 13 December 2026, at load average 2.3 to 3.2 from other work. The reduced decode
# measured 39 ms in the same turns.
PREVIEW_BEFORE_MS = 401
VERSIONED_PACKAGES = ("imagemagick-6.q16", "graphicsmagick", "libvips-tools", "python3-pil",
                      "libjpeg-turbo-progs", "libgif7", "gifsicle", "libqt6widgets6", "gcc-12", "cmake")


def progress(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


def memory_bound(width, height):
    """The batch resize's memory limit: 1.25 times the decoded 24-bit pixels plus 32 MiB."""
    return 1.25 * width * height * 3 + 32 * MIB


def size_in_name(name):
    found = re.search(r"(\d+)x(\d+)\.", name)
    if not found:
        sys.exit(f"no WIDTHxHEIGHT in the name {name}")
    return int(found.group(1)), int(found.group(2))


def tool_rows(args, name, width, height):
    """(label, argv) of every tool on one picture, in the table's order."""
    velto = args.velto
    ext = name.rsplit(".", 1)[1]
    quality = "[Q=89]" if ext in ("jpg", "webp", "heic", "avif", "jxl") else ""
    scale = str(640 / max(width, height))
    rows = [
        ("velto-resize quality", [velto, "-s", "640", "-m", "prefix", name]),
        ("velto-resize fast", [velto, "-s", "640", "-g", "fast", "-m", "prefix", name]),
    ]
    if ext == "jpg":
        rows.append(("djpeg -dct float (decode floor)", ["djpeg", "-dct", "float", "-outfile", "/dev/null", name]))
    if ext == "bmp":
        rows.append(("cat FILE > /dev/null (read floor)", ["cat", name]))
    if ext == "gif":
        rows.append(("giflib DGifSlurp (decode floor)", [args.gif_floor, name]))
    if ext == "png":
        rows.append(("libpng png_read_row (decode floor)", [args.png_floor, name]))
    if ext == "webp":
        rows.append(("dwebp (full decode)", ["dwebp", "-quiet", "-ppm", name, "-o", "/dev/null"]))
    if ext in args.floors:
        rows.append((NEW_FORMATS[ext][1], [args.floors[ext], name]))
    rows += [
        ("ImageMagick", [IMAGEMAGICK, name, "-filter", "Lanczos", "-resize", "640x640", "-quality", "89", f"im.{ext}"]),
        ("GraphicsMagick", ["gm", "convert", name, "-filter", "Lanczos", "-resize", "640x640", "-quality", "89",
                            f"gm.{ext}"]),
        ("Pillow (full decode)", ["/usr/bin/python3", "-c", PILLOW, name, f"pil.{ext}"]),
        ("vips resize (full decode)", ["vips", "resize", name, f"vips.{ext}{quality}", scale, "--kernel", "lanczos3"]),
        ("vipsthumbnail", ["vipsthumbnail", name, "-s", "640", "-o", f"thumb.{ext}{quality}"]),
    ]
    return rows


# The formats read through libraries that decode whole pictures: the label of each in the tables,
# the label of its decode floor (bench/report/*DecodeFloor.cpp) and the goal's key.
NEW_FORMATS = {
    "heic": ("HEIC (lossy, quality 89)", "libheif decode (floor)", "heic-vs-libheif"),
    "avif": ("AVIF (lossy, quantizer 7)", "libavif decode (floor)", "avif-vs-libavif"),
    "jxl": ("JPEG XL (lossy, quality 89)", "libjxl decode (floor)", "jxl-vs-libjxl"),
    "tif": ("TIFF (LZW, horizontal predictor)", "libtiff decode (floor)", "tiff-vs-libtiff"),
}


def readers_only(rows, work):
    """The rows whose command runs without failing on the picture: other tools may not read a
    format (ImageMagick 6 and Pillow know no JPEG XL)."""
    kept = {}
    for label, argv in rows.items():
        done = subprocess.run(argv, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode == 0:
            kept[label] = argv
        else:
            progress(f"{label} cannot read {argv[-1] if label.startswith('velto') else 'the picture'}: left out")
    return kept


def encode_time(args, work, name, ceiling=False):
    """Median seconds of velto-resize writing a 640-pixel output from a 640-pixel picture of the
    format: the decoding and resampling of so small a picture are a few milliseconds, so the time
    is the start and the encoding. With ceiling, the output is written under --max-bytes of a
    quarter of its own size, so that the file-size ceiling's bisection runs its encodes."""
    shutil.copy(os.path.join(args.inputs, name), os.path.join(work, name))
    subprocess.run([args.velto, "-s", "640", "-m", "prefix", name], cwd=work, check=True, stdout=subprocess.DEVNULL)
    small = "small-" + name
    os.replace(os.path.join(work, "mini-" + name), os.path.join(work, small))
    os.remove(os.path.join(work, name))
    command = [args.velto, "-s", "640", "-m", "prefix", small]
    if ceiling:
        subprocess.run(command, cwd=work, check=True, stdout=subprocess.DEVNULL)
        quarter = max(os.path.getsize(os.path.join(work, "mini-" + small)) // 4, 1)
        command[1:1] = ["--max-bytes", str(quarter)]
    seconds = in_turns({"encode": command}, work, args.runs)["encode"][0]
    for made in (small, "mini-" + small):
        os.remove(os.path.join(work, made))
    return seconds


def compare_format(args, work, pictures):
    """{label: (mean of the per-picture medians in seconds, largest peak bytes, per-picture
    seconds, per-picture peaks)}."""
    totals = {}
    for name in pictures:
        shutil.copy(os.path.join(args.inputs, name), os.path.join(work, name))
        width, height = size_in_name(name)
        rows = dict(tool_rows(args, name, width, height))
        if name.rsplit(".", 1)[1] in NEW_FORMATS:
            rows = readers_only(rows, work)
        progress(f"{name}: {len(rows)} commands x {args.runs} runs")
        for label, (seconds, peak) in in_turns(rows, work, args.runs).items():
            times, peaks = totals.setdefault(label, ([], []))
            times.append(seconds)
            peaks.append(peak)
        os.remove(os.path.join(work, name))
    return {label: (sum(times) / len(times), max(peaks), times, peaks) for label, (times, peaks) in totals.items()}


def make_scale_inputs(source, folder):
    """The source photograph scaled by vips to about each size of SCALE_MEGAPIXELS, kept in folder
    between runs; returns (megapixels, path) pairs."""
    os.makedirs(folder, exist_ok=True)
    width, height = jpeg_size(source)
    made = []
    for megapixels in SCALE_MEGAPIXELS:
        factor = (megapixels * 1e6 / (width * height)) ** 0.5
        w, h = round(width * factor), round(height * factor)
        path = os.path.join(folder, f"scale{megapixels}-kleiber-{w}x{h}.jpg")
        if not os.path.exists(path):
            progress(f"making {os.path.basename(path)}")
            partial = path + ".partial.jpg"
            subprocess.run(["vips", "resize", source, f"{partial}[Q=90]", str(factor), "--kernel", "lanczos3"],
                           check=True)
            if jpeg_size(partial) != (w, h):
                sys.exit(f"vips made {jpeg_size(partial)} instead of {w}x{h}")
            os.replace(partial, path)
        made.append((megapixels, path))
    return made


def measure_scaling(args, work):
    rows = []
    for megapixels, path in make_scale_inputs(os.path.join(args.inputs, SCALE_SOURCE), args.scale_inputs):
        name = os.path.basename(path)
        os.symlink(path, os.path.join(work, name))
        width, height = jpeg_size(path)
        runs = args.runs if megapixels < BIG_MEGAPIXELS else min(args.runs, 2)
        progress(f"{name}: {runs} runs")
        results = in_turns({"velto": [args.velto, "-s", "640", "-m", "prefix", name],
                            "djpeg": ["djpeg", "-dct", "float", "-outfile", "/dev/null", name]}, work, runs)
        rows.append({"name": name, "width": width, "height": height, "runs": runs,
                     "bytes": os.path.getsize(path), "velto": results["velto"], "djpeg": results["djpeg"],
                     "bound": memory_bound(width, height)})
        os.remove(os.path.join(work, name))
        os.remove(os.path.join(work, "mini-" + name))
    return rows


def measure_batch(args, work, pictures):
    batch, files = make_batch(args.inputs, pictures, work)
    progress(f"batch of {len(files)} files: {args.runs} runs of --jobs 1 and 2")
    commands = {jobs: [args.velto, "-s", "640", "-m", "prefix", "-y", "-j", str(jobs)] + files for jobs in (1, 2)}
    results = in_turns(commands, batch, args.runs)
    shutil.rmtree(batch)
    return len(files), results[1], results[2]


def measure_file_list(args):
    """{name: (median ms, max ms)} from the window benchmark, or None without it."""
    if not args.file_list_bench:
        return None
    progress(f"file list benchmark: {args.runs} runs")
    return bench_figures([args.file_list_bench, "10000", str(args.runs)])


def bench_figures(argv):
    """{name: (median ms, max ms)} from a window benchmark's "name median max" lines, run offscreen."""
    output = subprocess.run(argv, check=True, capture_output=True, text=True,
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    figures = {}
    for line in output.splitlines():
        if line.startswith("#"):
            continue
        name, median, largest = line.split()
        figures[name] = (float(median), float(largest))
    return figures


def measure_preview(args):
    """{name: (median ms, max ms)} from the preview benchmark, or None without it."""
    if not args.preview_bench:
        return None
    progress(f"preview benchmark: {args.runs} runs")
    return bench_figures([args.preview_bench, args.inputs, str(args.runs)])


def measure_size_panel(args):
    """{name: (median ms, max ms)} from the size panel benchmark, or None without it."""
    if not args.size_panel_bench:
        return None
    progress(f"size panel benchmark: {args.runs} passes")
    return bench_figures([args.size_panel_bench, args.inputs, "200", str(args.runs)])


def command_output(argv):
    try:
        return subprocess.run(argv, capture_output=True, text=True).stdout.strip()
    except OSError:
        return ""


def machine(load):
    cpu = "unknown"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as info:
        memory = int(info.readline().split()[1]) * 1024
    versions = []
    for package in VERSIONED_PACKAGES:
        version = command_output(["dpkg-query", "-W", "-f", "${Version}", package])
        versions.append(f"{package} {version or 'not installed'}")
    commit = command_output(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"]) or "unknown"
    # The report itself does not count: each run rewrites it.
    if command_output(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no", "--", ".",
                       ":(exclude)docs/performance.md"]):
        commit += " with changes not yet committed"
    debian = command_output(["cat", "/etc/debian_version"])
    return [
        ("CPU", f"{cpu}, {os.cpu_count()} cores"),
        ("Memory", f"{memory / 2**30:.0f} GiB"),
        ("System", f"Debian {debian}, Linux {platform.release()}"),
        ("Load average at the start", " ".join(f"{figure:.2f}" for figure in load)),
        ("Tools (Debian packages)", ", ".join(versions)),
        ("velto-resize", f"Release build of commit {commit}"),
    ]


class Goal:
    def __init__(self, key, text, limit, value, shown, met, figures):
        self.key, self.text, self.limit, self.value, self.shown, self.met = key, text, limit, value, shown, met
        self.figures = figures  # what the missed-goal section prints


def judge(results):
    jpeg, bmp, gif = results["jpg"], results["bmp"], results["gif"]
    q = "velto-resize quality"
    goals = []

    def at_most(key, text, limit, value, figures):
        goals.append(Goal(key, text, f"<= {limit}", value, f"{value:.2f}", value <= limit, figures))

    def at_least(key, text, limit, value, figures):
        goals.append(Goal(key, text, f">= {limit}", value, f"{value:.2f}", value >= limit, figures))

    def times(table, label):
        return ", ".join(f"{s * 1000:.0f}" for s in table[label][2]) + " ms"

    fast = "velto-resize fast"
    for key, text, table, grade, floor, limit in (
            ("jpeg-vs-djpeg", "JPEG, quality grade: time / `djpeg -dct float`", jpeg, q,
             "djpeg -dct float (decode floor)", 1.10),
            # Both grades decode with the float DCT and fancy upsampling, as djpeg -dct float does.
            ("jpeg-fast-vs-djpeg", "JPEG, fast grade: time / `djpeg -dct float`", jpeg, fast,
             "djpeg -dct float (decode floor)", 1.05),
            ("bmp-vs-cat", "BMP, quality grade: time / `cat FILE > /dev/null`", bmp, q,
             "cat FILE > /dev/null (read floor)", 3),
            ("bmp-fast-vs-cat", "BMP, fast grade: time / `cat FILE > /dev/null`", bmp, fast,
             "cat FILE > /dev/null (read floor)", 1)):
        at_most(key, text, limit, table[grade][0] / table[floor][0],
                f"{grade} {times(table, grade)}; {floor} {times(table, floor)} (per picture)")

    def peak_at_most(key, text, table, grade, limit_mib):
        peak = table[grade][1] / MIB
        goals.append(Goal(key, text, f"<= {limit_mib} MiB", peak, f"{peak:.0f} MiB", peak <= limit_mib,
                          f"{grade}: " + ", ".join(f"{p / MIB:.0f}" for p in table[grade][3]) + " MiB (per picture)"))

    peak_at_most("jpeg-fast-memory", "JPEG, fast grade: peak memory, largest", jpeg, fast, 24)
    peak_at_most("bmp-memory", "BMP, quality grade: peak memory, largest", bmp, q, 32)
    peak_at_most("bmp-fast-memory", "BMP, fast grade: peak memory, largest", bmp, fast, 24)
    gif_fast, gif_quality = gif[fast][1] / MIB, gif[q][1] / MIB
    goals.append(Goal("gif-fast-memory", "GIF, fast grade: peak memory / the quality grade's, largest", "<= 1",
                      gif_fast / gif_quality, f"{gif_fast / gif_quality:.2f} ({gif_fast:.0f} of {gif_quality:.0f} MiB)",
                      gif_fast <= gif_quality, f"fast {gif_fast:.0f} MiB, quality {gif_quality:.0f} MiB"))
    png, webp = results["png"], results["webp"]
    png_floor, dwebp = "libpng png_read_row (decode floor)", "dwebp (full decode)"
    for key, text, table, grade, floor, limit in (
            ("png-vs-libpng", "PNG, quality grade: time / libpng decode", png, q, png_floor, 1.2),
            ("webp-fast-vs-dwebp", "WebP 4096 x 4096, fast grade: time / `dwebp`", webp, fast, dwebp, 0.6),
            ("webp-vs-dwebp", "WebP 4096 x 4096, quality grade: time / `dwebp`", webp, q, dwebp, 1.2)):
        at_most(key, text, limit, table[grade][0] / table[floor][0],
                f"{grade} {times(table, grade)}; {floor} {times(table, floor)} (per picture)")
    peak_at_most("png-memory", "PNG, quality grade: peak memory, largest", png, q, 64)
    for key, text, table, other, limit in (
            ("png-vs-vipsthumbnail", "PNG: vipsthumbnail time / quality grade", png, "vipsthumbnail", 1),
            ("png-vs-imagemagick", "PNG: ImageMagick time / quality grade", png, "ImageMagick", 1),
            ("jpeg-vs-imagemagick", "JPEG: ImageMagick time / quality grade", jpeg, "ImageMagick", 5),
            ("jpeg-vs-vips", "JPEG: `vips resize` time / quality grade", jpeg, "vips resize (full decode)", 2),
            ("bmp-vs-imagemagick", "BMP: ImageMagick time / quality grade", bmp, "ImageMagick", 5),
            ("gif-vs-imagemagick", "GIF: ImageMagick time / quality grade", gif, "ImageMagick", 5)):
        at_least(key, text, limit, table[other][0] / table[q][0],
                 f"{other} {times(table, other)}; velto-resize quality {times(table, q)} (per picture)")

    for ext, (label, floor, key) in NEW_FORMATS.items():
        if ext not in results:
            continue
        table = results[ext]
        at_most(key, f"{label.split(' (')[0]}, quality grade: time / {floor}", 1.2, table[q][0] / table[floor][0],
                f"{q} {times(table, q)}; {floor} {times(table, floor)}")
        for other in ("vipsthumbnail", "ImageMagick"):
            if other in table:
                at_least(f"{ext}-vs-{other.lower()}", f"{label.split(' (')[0]}: {other} time / quality grade", 1,
                         table[other][0] / table[q][0], f"{other} {times(table, other)}; {q} {times(table, q)}")
    for ext, seconds in results["encode"].items():
        if ext != "jpg":
            name = NEW_FORMATS[ext][0].split(" (")[0]
            at_most(f"{ext}-encode", f"{name}: a 640-pixel output written, ms", 150, seconds * 1000,
                    f"{seconds * 1000:.0f} ms; JPEG {results['encode']['jpg'] * 1000:.0f} ms")

    count, one, two = results["batch"]
    at_least("jobs", f"{count} JPEG files in one run: `--jobs 1` time / `--jobs 2` time", 1.7, one[0] / two[0],
             f"--jobs 1 {one[0] * 1000:.0f} ms, --jobs 2 {two[0] * 1000:.0f} ms")

    # The memory bound holds for every JPEG the quality grade resized: the 12-megapixel
    # photographs and the whole scaling series.
    checked = [(row["name"], row["velto"][1], row["bound"]) for row in results["scaling"]]
    for name, peak in zip(results["jpeg-pictures"], jpeg[q][3]):
        checked.append((name, peak, memory_bound(*size_in_name(name))))
    worst = max(checked, key=lambda c: c[1] / c[2])
    over = [c for c in checked if c[1] > c[2]]
    goals.append(Goal(
        "memory", "JPEG, quality grade: peak memory / (1.25 x decoded 24-bit pixels + 32 MiB), largest", "<= 1",
        worst[1] / worst[2], f"{worst[1] / worst[2]:.2f} ({worst[0]}: {worst[1] / MIB:.0f} of {worst[2] / MIB:.0f} MiB)",
        not over, "; ".join(f"{n}: {p / MIB:.0f} MiB, bound {b / MIB:.0f} MiB" for n, p, b in over)))

    for key, text, limit, value, shown, met in options_goals.goals(results["gif-options"]):
        goals.append(Goal(key, text, limit, value, shown, met, shown))

    if results["file-list"]:
        median = results["file-list"]["window-folder-change-painted"][0]
        goals.append(Goal("file-list", "Window: a folder of 10,000 pictures listed and painted", "< 1000 ms", median,
                          f"{median:.0f} ms", median < 1000,
                          ", ".join(f"{k} {m:.0f} ms (max {x:.0f})" for k, (m, x) in results["file-list"].items())))
    if results["preview"]:
        median = results["preview"]["preview-click-painted"][0]
        goals.append(Goal("preview", "Preview: click to painted, 12-megapixel JPEG",
                          f"<= half of {PREVIEW_BEFORE_MS:.0f} ms", median, f"{median:.0f} ms",
                          median <= PREVIEW_BEFORE_MS / 2,
                          ", ".join(f"{k} {m:.0f} ms (max {x:.0f})" for k, (m, x) in results["preview"].items())))
    if results["size-panel"]:
        median = results["size-panel"]["size-panel-focus"][0]
        goals.append(Goal("size-panel", "Window: size panel on a folder of 12-megapixel JPEGs, per file", "< 2 ms",
                          median, f"{median:.3f} ms", median < 2,
                          ", ".join(f"{k} {m:.3f} ms (max {x:.3f})" for k, (m, x) in results["size-panel"].items())))
    return goals


def read_notes(path):
    """{goal key: text} from the hand-written notes, one "## key" section per goal."""
    notes, key = {}, None
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                heading = re.match(r"##\s+(\S+)\s*$", line)
                if heading:
                    key = heading.group(1)
                    notes[key] = ""
                elif key:
                    notes[key] += line
    return {k: v.strip() for k, v in notes.items()}


def format_table(table, headings):
    lines = ["| " + " | ".join(headings) + " |", "|" + "|".join("---" for _ in headings) + "|"]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in table]
    return lines


def gif_options_section(gif, runs):
    """The GIF options against gifsicle and ImageMagick (bench/gif/options_goals.py)."""
    out = ["", "## GIF options: the animation kept, an adaptive palette", "",
           f"`bench/gif/options_goals.py`; times are medians of {runs} runs in turns. "
           "`velto-resize -s 640 -m prefix [-a] [-p adaptive] P` against "
           "`gifsicle --resize-fit 640x640 --resize-method lanczos3 P -o out`.", ""]
    rows = []
    for name, table in gif["speed"].items():
        gifsicle = table["gifsicle lanczos3"]
        rows += [(name, label, f"{seconds * 1000:.0f}", f"{gifsicle / seconds:.2f}")
                 for label, seconds in table.items()]
    out += format_table(rows, ["Input", "Tool", "ms", "gifsicle / tool"])
    out += ["", "PSNR in dB of each photograph's GIF resized to 640 against ImageMagick's unquantised "
            "`-filter Lanczos -resize 640x640` of the same GIF (`compare -metric PSNR`).", ""]
    labels = list(next(iter(gif["quality"].values())))
    out += format_table([[photo] + [f"{row[label]:.1f}" for label in labels] for photo, row in gif["quality"].items()],
                        ["Photo"] + labels)
    out += ["", "A made animation (320 x 240: the photograph inside a 12-pixel transparent border, then frames "
            "disposed of as kept, to the background and to the previous picture, one with a transparent hole; "
            "ImageMagick's `-loop 3`) resized to 240 with `-a`: `gifsicle --info` of source and output compared "
            "(loop count, frames, delays, disposal methods), and every frame coalesced by ImageMagick against the "
            "source's coalesced frame resized by ImageMagick: pixels whose transparency differs (the source's "
            "opacity taken at one half), and PSNR on a magenta ground.", ""]
    out += format_table([(label, "same" if s["info"] else "**different**", len(s["output"]["frames"]),
                          ", ".join(f"{a * 100:.2f}" for a in s["alpha"]), ", ".join(f"{p:.1f}" for p in s["psnr"]))
                         for label, s in gif["survival"].items()],
                        ["Grade, palette", "gifsicle --info", "Frames", "Transparency differs, % per frame",
                         "PSNR per frame, dB"])
    return out


def preview_section(preview, runs):
    """The preview's click-to-paint times (bench/ui/PreviewBench.cpp) beside the time before."""
    out = ["", "## The preview of a 12-megapixel photograph", ""]
    if not preview:
        return out + ["Not measured: built without the window (VELTO_WITH_GUI off)."]
    prefix = "preview-click-painted:"
    overall = preview["preview-click-painted"]
    out += ["`bench/ui/PreviewBench.cpp`, offscreen: a click on each photograph in the main window's file list in "
            "turn, timed until the preview window has painted it, at the start-up size (a quarter of each side, "
            "within the screen; the files come from the page cache). A JPEG preview is decoded at the largest DCT "
            "reduction (1/2, 1/4 or 1/8) that still holds every pixel the preview shows; median and largest of "
            f"{runs} runs. The time before, with the full-size decode, is the one recorded in "
            "`bench/report/report.py` (`PREVIEW_BEFORE_MS`).", ""]
    rows = [(k[len(prefix):], f"{m:.0f}", f"{x:.0f}") for k, (m, x) in preview.items() if k.startswith(prefix)]
    rows.append(("All clicks", f"{overall[0]:.0f}", f"{overall[1]:.0f}"))
    rows.append(("All clicks before, full-size decode (commit 9047edc)", f"{PREVIEW_BEFORE_MS:.0f}", ""))
    return out + format_table(rows, ["Picture", "median ms", "max ms"])


def size_panel_section(panel, runs):
    """The size panel's time per file (bench/ui/SizePanelBench.cpp)."""
    out = ["", "## The size panel on a folder of photographs", ""]
    if not panel:
        return out + ["Not measured: built without the window (VELTO_WITH_GUI off)."]
    out += ["`bench/ui/SizePanelBench.cpp`, offscreen: a folder of 200 links to the 12-megapixel JPEG photographs; "
            "the file list's focus moves to each file in turn (no selection, so no preview) and the status bar's "
            "size panel is updated from the picture's header; then the header read alone. Median and largest over "
            f"{runs} passes.", ""]
    rows = [(k, f"{m:.3f}", f"{x:.3f}") for k, (m, x) in panel.items()]
    return out + format_table(rows, ["What, per file", "median ms", "max ms"])


def write_report(args, results, goals, started, load, regenerate):
    notes = read_notes(args.notes)
    notes_name = os.path.relpath(args.notes, ROOT)
    out = ["# Performance", "",
           f"Written by `bench/report/run.sh` on {started:%Y-%m-%d %H:%M} UTC; regenerate it with", "",
           f"```sh\n{regenerate}\n```", "",
           "Every figure comes from that one run. Each command runs as its own process, as a user runs "
           "it; the commands compared on one file run in turns (A B C A B C ...), so that other work on "
           "the machine slows all of them alike. Times are wall-clock medians; peak memory is the maximum "
           "resident set size of one more run of each command, started by GNU time (`/usr/bin/time -f %M`), "
           "since a process started from the Python script keeps the script's own size as its peak "
           "(for Pillow it is the Python process's).", "",
           "## Machine", ""]
    out += format_table(machine(load), ["", ""])

    out += ["", "## Goals", ""]
    out += format_table([(g.text, g.limit, g.shown, "met" if g.met else "**missed**") for g in goals],
                        ["Goal", "Limit", "Measured", "Result"])
    out += ["", "The time ratios are taken over the whole set of pictures (the mean of the per-picture "
            "medians); the memory bound is checked on every JPEG that the quality grade resized below."]

    missed = [g for g in goals if not g.met]
    if missed:
        out += ["", "## Where a goal is missed", ""]
        for g in missed:
            out += [f"### {g.text}: {g.shown} (limit {g.limit})", "", f"Measured: {g.figures}.", "",
                    f"<!-- explanation: section \"## {g.key}\" of {notes_name} -->"]
            out += [notes.get(g.key) or f"_No explanation yet: add a section `## {g.key}` to {notes_name}._", ""]

    labels = {"jpg": "JPEG", "bmp": "BMP (24-bit)", "gif": "GIF (256 colours)", "png": "PNG (24-bit)",
              "webp": f"WebP ({results['webp-picture']}, lossy, quality 89)"}
    labels.update({ext: f"{label}, {results[ext + '-picture']}"
                   for ext, (label, _, _) in NEW_FORMATS.items() if ext in results})
    out += ["", "## 12-megapixel photographs resized to 640", ""]
    out += [f"Pictures: {', '.join(results['jpeg-pictures'])} (and the same pictures as BMP, GIF and PNG), made "
            f"by `bench/make-inputs.sh`; median of {args.runs} runs each. \"ms\" is the mean of "
            "the per-picture medians, \"x quality\" that time over velto-resize's quality grade."]
    for ext, label in labels.items():
        table = results[ext]
        ours = table["velto-resize quality"][0]
        out += ["", f"### {label}", ""]
        out += format_table([(tool, f"{s * 1000:.0f}", f"{p / MIB:.0f}", f"{s / ours:.2f}")
                             for tool, (s, p, _, _) in table.items()], ["Tool", "ms", "peak MiB", "x quality"])
    out += ["", "Commands, on a picture `P` of width `W` and height `H`, in the folder of the picture: "
            "`velto-resize -s 640 [-g fast] -m prefix P`; `djpeg -dct float -outfile /dev/null P`; "
            "`bench/report/GifDecodeFloor.cpp` (giflib's `DGifSlurp`: every frame's LZW data decoded to "
            "palette indices, no colour conversion and no output, so a pure decode); "
            "the libpng floor reads every row with `png_read_row` and drops it; `dwebp -ppm P -o /dev/null`; "
            "`convert P -filter Lanczos -resize 640x640 -quality 89 out`; `gm convert` with the same options; "
            "Pillow: open, load, RGB for GIF, `resize(..., LANCZOS)`, save at quality 89; "
            "`vips resize P out[Q=89] 640/max(W,H) --kernel lanczos3`; "
            "`vipsthumbnail P -s 640 -o out[Q=89]` (for JPEG it decodes at a reduced size, so it does not "
            "decode the whole picture). Every output is in the format of its input. "
            "The floors of HEIC, AVIF, JPEG XL and TIFF (`bench/report/*DecodeFloor.cpp`) decode the "
            "picture with the library alone, on as many threads as the library uses for velto-resize; "
            "a tool that cannot read a format is left out of its table."]
    def encode_label(ext):
        """The format and its settings, without the photograph's name."""
        return "JPEG, quality 89" if ext == "jpg" else labels[ext].rsplit(", ", 1)[0]

    out += ["", "### Writing a 640-pixel output", "",
            "velto-resize resizing a 640-pixel picture of the format to 640 (`-s 640 -m prefix`), so "
            "that the time is the program's start and the encoding; median of the runs given.", ""]
    out += format_table([(encode_label(ext), f"{s * 1000:.0f}")
                         for ext, s in results["encode"].items()], ["Format", "ms"])
    out += ["", "### The same under a file-size ceiling", "",
            "The same output written with `--max-bytes` of a quarter of its own size, so that the quality "
            "is found by bisection (at most 8 encodes, each into memory); the cost per file is the "
            "difference.", ""]
    out += format_table([(encode_label(ext), f"{s * 1000:.0f}",
                          f"{(s - results['encode'][ext]) * 1000:.0f}")
                         for ext, s in results.get("ceiling", {}).items()], ["Format", "ms", "cost per file, ms"])

    out += ["", "## How the cost grows with the picture", ""]
    out += [f"`{SCALE_SOURCE}` scaled by `vips resize --kernel lanczos3` and saved at quality 90, each "
            "resized to 640 by the quality grade; median of the runs given. The bound is the batch resize's "
            "peak memory limit, 1.25 x the decoded 24-bit pixels + 32 MiB.", ""]
    out += format_table([(f"{r['width'] * r['height'] / 1e6:.1f}", f"{r['width']}x{r['height']}",
                          f"{r['bytes'] / 1e6:.1f}", r["runs"], f"{r['velto'][0] * 1000:.0f}",
                          f"{r['velto'][0] * 1000 / (r['width'] * r['height'] / 1e6):.1f}",
                          f"{r['djpeg'][0] * 1000:.0f}", f"{r['velto'][0] / r['djpeg'][0]:.2f}",
                          f"{r['velto'][1] / MIB:.0f}", f"{r['bound'] / MIB:.0f}",
                          "met" if r["velto"][1] <= r["bound"] else "**missed**")
                         for r in results["scaling"]],
                        ["MP", "Size", "File MB", "Runs", "ms", "ms per MP", "djpeg ms", "x djpeg", "peak MiB",
                         "bound MiB", "Bound"])

    count, one, two = results["batch"]
    out += ["", "## A batch of 20 files", "",
            f"{count} copies of the 12-megapixel JPEG photographs in one folder, one `velto-resize -s 640 -m "
            f"prefix -y -j N` run over all of them; median of {args.runs} runs.", ""]
    out += format_table([("1", f"{one[0] * 1000:.0f}", f"{one[1] / MIB:.0f}", "1.00"),
                         ("2", f"{two[0] * 1000:.0f}", f"{two[1] / MIB:.0f}", f"{one[0] / two[0]:.2f}")],
                        ["--jobs", "ms", "peak MiB", "speed-up"])

    out += gif_options_section(results["gif-options"], args.runs)

    out += ["", "## The window on a folder of 10,000 pictures", ""]
    if results["file-list"]:
        names = {"file-list-update": "File list alone: reading, filtering, sorting and filling (`Update`)",
                 "file-list-painted": "File list alone: the same until the list has painted",
                 "window-folder-change-painted": "Main window: changing to the folder until the file list has painted"}
        out += [f"`bench/ui/FileListBench.cpp`, offscreen: 10,000 JPEG files and 200 other files in one folder "
                f"(read from the page cache); median and largest of {args.runs} runs.", ""]
        out += format_table([(names.get(k, k), f"{m:.0f}", f"{x:.0f}") for k, (m, x) in results["file-list"].items()],
                            ["What", "median ms", "max ms"])
    else:
        out += ["Not measured: built without the window (VELTO_WITH_GUI off)."]

    out += preview_section(results["preview"], args.runs)
    out += size_panel_section(results["size-panel"], args.runs)

    if args.component:
        out += ["", "## Component benchmarks", "",
                "The project's benchmarks of single parts, run by `bench/report/run.sh` after the figures "
                "above; each prints its own ratios against the other tool it names, and its own goals. "
                "Where one prints a missed goal, the section of the benchmark's script in "
                f"{notes_name} follows it."]
        for component in args.component:
            command, _, output = component.partition("=")
            with open(output) as f:
                printed = f.read().rstrip()
            out += ["", f"`{command}`", "", f"```\n{printed}\n```"]
            if "MISSED" in printed:
                script = command.split()[0]
                out += ["", f"<!-- explanation: section \"## {script}\" of {notes_name} -->",
                        notes.get(script) or f"_No explanation yet: add a section `## {script}` to {notes_name}._"]

    minutes = (time.time() - started.timestamp()) / 60
    out += ["", f"The measuring took {minutes:.1f} minutes (RUNS={args.runs}, PICTURES={args.pictures}).", ""]
    with open(args.out, "w") as f:
        f.write("\n".join(out))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velto", required=True)
    parser.add_argument("--gif-floor", required=True)
    parser.add_argument("--png-floor", required=True)
    parser.add_argument("--floor", action="append", default=[], metavar="EXT=PROGRAM",
                        help="the decode floor of a format read whole (heic, avif, jxl, tif)")
    parser.add_argument("--file-list-bench")
    parser.add_argument("--preview-bench")
    parser.add_argument("--size-panel-bench")
    parser.add_argument("--inputs", required=True)
    parser.add_argument("--scale-inputs", required=True)
    parser.add_argument("--notes", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pictures", type=int, default=4, help="12-megapixel pictures per format")
    parser.add_argument("--regenerate", default="bench/report/run.sh")
    parser.add_argument("--component", action="append", default=[], metavar="COMMAND=OUTPUT_FILE",
                        help="a component benchmark's command and the file holding what it printed")
    args = parser.parse_args()
    args.velto, args.gif_floor = os.path.abspath(args.velto), os.path.abspath(args.gif_floor)
    args.floors = {ext: os.path.abspath(path) for ext, _, path in (f.partition("=") for f in args.floor)}
    started = datetime.datetime.now(datetime.timezone.utc)
    load = os.getloadavg()  # other work on the machine makes the figures noisy

    jpegs = sorted(f for f in os.listdir(args.inputs) if f.startswith("photo12-") and f.endswith(".jpg"))
    if not jpegs:
        sys.exit(f"no photo12-*.jpg in {args.inputs}")
    chosen = jpegs[:args.pictures]
    work = tempfile.mkdtemp(prefix="velto-report-")
    # velto-resize keeps settings of its own: those of this run stay in the work folder.
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    try:
        results = {"jpeg-pictures": chosen}
        for ext in ("jpg", "bmp", "gif", "png"):
            results[ext] = compare_format(args, work, [n[:-4] + "." + ext for n in chosen])
        webps = sorted(f for f in os.listdir(args.inputs) if f.endswith(".webp"))
        if not webps:
            sys.exit(f"no WebP picture in {args.inputs}")
        results["webp-picture"] = webps[0]
        results["webp"] = compare_format(args, work, webps[:1])
        results["encode"] = {"jpg": encode_time(args, work, chosen[0])}
        results["ceiling"] = {"jpg": encode_time(args, work, chosen[0], ceiling=True)}
        for ext in NEW_FORMATS:
            # bench/make-inputs.sh makes one photograph of each of these formats.
            names = sorted(f for f in os.listdir(args.inputs) if f.startswith("photo12-") and f.endswith("." + ext))
            if ext in args.floors and names:
                results[ext] = compare_format(args, work, names[:1])
                results[ext + "-picture"] = names[0]
                results["encode"][ext] = encode_time(args, work, names[0])
                if "lossy" in NEW_FORMATS[ext][0]:
                    results["ceiling"][ext] = encode_time(args, work, names[0], ceiling=True)
        results["scaling"] = measure_scaling(args, work)
        results["batch"] = measure_batch(args, work, jpegs)
        results["file-list"] = measure_file_list(args)
        results["preview"] = measure_preview(args)
        results["size-panel"] = measure_size_panel(args)
        progress(f"GIF options: {args.runs} runs")
        results["gif-options"] = options_goals.measure(args.velto, args.inputs, args.runs)
    finally:
        shutil.rmtree(work)
    goals = judge(results)
    write_report(args, results, goals, started, load, args.regenerate)
    for g in goals:
        progress(f"{'met   ' if g.met else 'MISSED'} {g.text}: {g.shown} (limit {g.limit})")
    progress(f"wrote {args.out}")


if __name__ == "__main__":
    main()
