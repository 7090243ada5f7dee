#!/usr/bin/python3
"""The goals of the GIF options, --keep-animation and --gif-palette adaptive:

  1. survival: a made animation (every disposal method, a transparent border, a loop count) keeps
     its frames, delays, disposal methods and loop count (`gifsicle --info`), and every frame
     coalesced by ImageMagick shows the source's coalesced frame resized by ImageMagick: the same
     transparent pixels (the source's opacity taken at one half), apart from at most 1 % at edges
     where the two Lanczos resizes differ, and colours at least 25 dB PSNR on a magenta ground;
  2. adaptive quality: the 12-megapixel photo GIF resized to 640 with -p adaptive reaches at least
     32 dB PSNR against ImageMagick's unquantised Lanczos resize of the same GIF;
  3. speed: at least 4 times as fast as `gifsicle --resize-fit 640x640 --resize-method lanczos3`
     on that photo, and 3 times on the 20-frame 1024 x 768 animation, both with
     --keep-animation -p adaptive.

Commands compared are run in turns (A B A B ...); medians are printed. measure() and goals() are
also what bench/report/report.py puts into docs/performance.md.

Usage: options_goals.py VELTO_RESIZE INPUTS_DIR [--runs N]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from processes import run  # noqa: E402

CONVERT = shutil.which("convert-im6.q16") or "convert"
COMPARE = shutil.which("compare-im6.q16") or "compare"
PHOTO = "photo12-kleiber-4000x3000"  # the photograph the goals name: 19 dB in the default cube
ANIMATION = "anim20-kleiber-1024x768.gif"
MIXED_SIZE = (320, 240)  # the made animation, resized to 240


def gifsicle_resize(name, out):
    return ["gifsicle", "--resize-fit", "640x640", "--resize-method", "lanczos3", name, "-o", out]


def in_turns(commands, cwd, runs):
    """{label: median seconds} with the commands run in turns."""
    times = {label: [] for label in commands}
    for _ in range(runs):
        for label, argv in commands.items():
            times[label].append(run(argv, cwd))
    return {label: statistics.median(t) for label, t in times.items()}


def psnr(a, b):
    """ImageMagick's PSNR of two pictures of the same size, in dB (inf for equal pictures)."""
    done = subprocess.run([COMPARE, "-metric", "PSNR", a, b, "null:"], capture_output=True, text=True)
    return float(done.stderr.split()[0])


def differing_pixels(a, b):
    done = subprocess.run([COMPARE, "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return int(float(done.stderr.split()[0]))


def gif_info(path):
    """Loop count and, per frame, delay, disposal and whether it has a transparent index."""
    text = subprocess.run(["gifsicle", "--info", path], capture_output=True, text=True, check=True).stdout
    loop = re.search(r"loop (forever|count \d+)", text)
    frames = []
    for block in text.split("+ image #")[1:]:
        delay = re.search(r"delay ([\d.]+)s", block)
        disposal = re.search(r"disposal (\w+)", block)
        frames.append({"delay": delay.group(1) if delay else "0", "disposal": disposal.group(1) if disposal else "none",
                       "transparent": "transparent" in block.split("\n")[0]})
    return {"loop": loop.group(1) if loop else "none", "frames": frames}


def make_mixed_animation(inputs, folder):
    """Five frames over a 320 x 240 screen: the photograph inside a 12-pixel transparent border,
    kept; a block cleared to the background; a gradient taken back; a square with a transparent
    hole, kept; a bar cleared. Loop count 3."""
    path = os.path.join(folder, "mixed.gif")
    photo = os.path.join(inputs, PHOTO + ".jpg")
    subprocess.run([CONVERT, "-loop", "3",
                    "-dispose", "none", "-delay", "10",
                    "(", photo, "-resize", "320x240!", "-alpha", "set", "-bordercolor", "none", "-shave", "12x12",
                    "-border", "12x12", ")",
                    "-dispose", "background", "-delay", "20", "-page", "+40+30", "(", "-size", "80x60",
                    "xc:rgb(220,40,40)", ")",
                    "-dispose", "previous", "-delay", "30", "-page", "+150+100", "(", "-size", "90x70",
                    "gradient:rgb(20,200,90)-rgb(250,250,20)", ")",
                    "-dispose", "none", "-delay", "40", "-page", "+0+0", "(", "-size", "60x60", "xc:rgb(30,30,200)",
                    "-alpha", "set", "-region", "20x20+20+20", "-alpha", "transparent", "+region", ")",
                    "-dispose", "background", "-delay", "50", "-page", "+250+20", "(", "-size", "70x200",
                    "gradient:rgb(240,240,0)-rgb(120,0,160)", ")",
                    path], check=True)
    return path


def measure_survival(velto, inputs, work):
    """{grade and palette: {"info": same?, "source": info, "output": info, "alpha": [differing
    fraction], "psnr": [dB]}} for the made animation resized to 240."""
    source = make_mixed_animation(inputs, work)
    width, height = MIXED_SIZE[0] * 3 // 4, MIXED_SIZE[1] * 3 // 4
    size = f"{width}x{height}!"
    frames = os.path.join(work, "frames")
    os.makedirs(frames, exist_ok=True)
    subprocess.run([CONVERT, source, "-coalesce", "-filter", "Lanczos", "-resize", size, "-background", "magenta",
                    "-alpha", "remove", os.path.join(frames, "ref-%02d.png")], check=True)
    subprocess.run([CONVERT, source, "-coalesce", "-filter", "Lanczos", "-resize", size, "-alpha", "extract",
                    "-threshold", "50%", os.path.join(frames, "ref-alpha-%02d.png")], check=True)
    results = {}
    for label, options in (("quality, adaptive", ["-p", "adaptive"]), ("quality, cube", []),
                           ("fast, adaptive", ["-g", "fast", "-p", "adaptive"])):
        run([velto, "-s", str(width), "-m", "prefix", "-a"] + options + ["mixed.gif"], work)
        out = os.path.join(work, "mini-mixed.gif")
        subprocess.run([CONVERT, out, "-coalesce", "-background", "magenta", "-alpha", "remove",
                        os.path.join(frames, "out-%02d.png")], check=True)
        subprocess.run([CONVERT, out, "-coalesce", "-alpha", "extract", os.path.join(frames, "out-alpha-%02d.png")],
                       check=True)
        before, after = gif_info(source), gif_info(out)
        count = len(before["frames"])
        same = before["loop"] == after["loop"] and len(after["frames"]) == count and all(
            a["delay"] == b["delay"] and a["disposal"] == b["disposal"]
            for a, b in zip(before["frames"], after["frames"]))
        alpha, colours = [], []
        for i in range(count if len(after["frames"]) == count else 0):
            name = lambda kind: os.path.join(frames, f"{kind}-{i:02}.png")  # noqa: E731
            alpha.append(differing_pixels(name("out-alpha"), name("ref-alpha")) / (width * height))
            colours.append(psnr(name("out"), name("ref")))
        results[label] = {"info": same, "source": before, "output": after, "alpha": alpha, "psnr": colours,
                          "border": after["frames"][0]["transparent"] if after["frames"] else False}
    return results


def measure_quality(velto, inputs, work):
    """{photo: {label: dB}} against ImageMagick's unquantised Lanczos resize, every photo GIF."""
    results = {}
    for gif in sorted(f for f in os.listdir(inputs) if f.startswith("photo12-") and f.endswith(".gif")):
        shutil.copy(os.path.join(inputs, gif), os.path.join(work, gif))
        reference = os.path.join(work, "reference.png")
        subprocess.run([CONVERT, gif, "-filter", "Lanczos", "-resize", "640x640", reference], cwd=work, check=True)
        row = {}
        for label, argv in (("velto-resize, cube (default)", [velto, "-s", "640", "-m", "prefix", gif]),
                            ("velto-resize -p adaptive", [velto, "-s", "640", "-m", "prefix", "-p", "adaptive", gif]),
                            ("gifsicle lanczos3", gifsicle_resize(gif, "mini-" + gif)),
                            ("ImageMagick -colors 256", [CONVERT, gif, "-filter", "Lanczos", "-resize", "640x640",
                                                         "-colors", "256", "mini-" + gif])):
            subprocess.run(argv, cwd=work, check=True, capture_output=True)
            row[label] = psnr(os.path.join(work, "mini-" + gif), reference)
        results[gif[:-4]] = row
        os.remove(os.path.join(work, gif))
    return results


def measure_speed(velto, inputs, work, runs):
    """{input: {label: median seconds}} for the photo and the animation."""
    results = {}
    for name in (PHOTO + ".gif", ANIMATION):
        shutil.copy(os.path.join(inputs, name), os.path.join(work, name))
        commands = {
            "velto-resize -a -p adaptive": [velto, "-s", "640", "-m", "prefix", "-a", "-p", "adaptive", name],
            "velto-resize -p adaptive": [velto, "-s", "640", "-m", "prefix", "-p", "adaptive", name],
            "velto-resize (default)": [velto, "-s", "640", "-m", "prefix", name],
            "gifsicle lanczos3": gifsicle_resize(name, "gifsicle-" + name),
        }
        results[name] = in_turns(commands, work, runs)
        os.remove(os.path.join(work, name))
    return results


def measure(velto, inputs, runs):
    work = tempfile.mkdtemp(prefix="velto-gif-options-")
    try:
        return {"survival": measure_survival(velto, inputs, work), "quality": measure_quality(velto, inputs, work),
                "speed": measure_speed(velto, inputs, work, runs)}
    finally:
        shutil.rmtree(work)


def goals(results):
    """(key, text, limit, value, shown, met) of each goal."""
    rows = []
    for label, s in results["survival"].items():
        if label == "quality, cube":
            continue  # the cube's posterised colours are the default's, not a survival question
        worst_alpha = max(s["alpha"], default=1.0)
        worst_psnr = min(s["psnr"], default=0.0)
        met = s["info"] and s["border"] and worst_alpha <= 0.01 and worst_psnr >= 25
        rows.append((f"gif-survival-{label.split(',')[0]}",
                     f"GIF --keep-animation ({label}): frames, delays, disposal, loop, transparency",
                     "same; <= 1 % alpha, >= 25 dB", worst_psnr,
                     f"{'same' if s['info'] else 'DIFFERENT'}; {worst_alpha * 100:.2f} % alpha, "
                     f"{worst_psnr:.1f} dB", met))
    photo = results["quality"][PHOTO]["velto-resize -p adaptive"]
    rows.append(("gif-adaptive-psnr", f"GIF -p adaptive: PSNR of {PHOTO} at 640 against ImageMagick's Lanczos",
                 ">= 32 dB", photo, f"{photo:.1f} dB", photo >= 32))
    for name, limit, key in ((PHOTO + ".gif", 4, "gif-options-photo"), (ANIMATION, 3, "gif-options-animation")):
        table = results["speed"][name]
        ratio = table["gifsicle lanczos3"] / table["velto-resize -a -p adaptive"]
        rows.append((key, f"GIF {name}: gifsicle lanczos3 time / `-a -p adaptive`", f">= {limit}", ratio,
                     f"{ratio:.2f}", ratio >= limit))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velto")
    parser.add_argument("inputs")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    results = measure(os.path.abspath(args.velto), args.inputs, args.runs)

    for label, s in results["survival"].items():
        print(f"made animation, {label}: info {'same' if s['info'] else 'DIFFERENT'} "
              f"(loop {s['output']['loop']}, {len(s['output']['frames'])} frames); "
              f"alpha differing {', '.join(f'{a * 100:.2f}%' for a in s['alpha'])}; "
              f"PSNR {', '.join(f'{p:.1f}' for p in s['psnr'])} dB")
    print("\nPSNR against ImageMagick's unquantised Lanczos resize, dB")
    for photo, row in results["quality"].items():
        print(f"  {photo:38} " + ", ".join(f"{label} {db:.1f}" for label, db in row.items()))
    print(f"\nmedian of {args.runs} runs in turns, ms")
    for name, table in results["speed"].items():
        print(f"  {name:38} " + ", ".join(f"{label} {s * 1000:.0f}" for label, s in table.items()))
    print()
    for key, text, limit, _, shown, met in goals(results):
        print(f"{'met   ' if met else 'MISSED'} {text}: {shown} (limit {limit})")


if __name__ == "__main__":
    main()
