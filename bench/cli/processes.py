"""What the velto-resize benchmarks share: timing one process as a user runs it, and the batch
folder of 20 photographs."""
import os
import shutil
import subprocess
import sys
import time


def run(argv, cwd):
    """Wall seconds and peak resident memory (bytes) of one process; a failure ends the script."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"failed ({code}): {' '.join(argv)}\n{error}")
    return seconds, usage.ru_maxrss * 1024


def make_batch(inputs, pictures, work, count=20):
    """A folder below work holding count copies of the pictures in turn; returns it and its names."""
    batch = os.path.join(work, "batch")
    os.mkdir(batch)
    for i in range(count):
        shutil.copy(os.path.join(inputs, pictures[i % len(pictures)]), os.path.join(batch, f"{i:02}.jpg"))
    return batch, sorted(os.listdir(batch))
