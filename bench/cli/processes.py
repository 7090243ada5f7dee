"""What the velto-resize benchmarks share: timing one process as a user runs it, and the batch
folder of 20 photographs."""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def peak_memory(argv, cwd):
    """Peak resident memory (bytes) of one run of the process, taken by GNU time: a process forked
    from this Python one keeps Python's resident size as its own peak, even across exec, so the
    command is started from the small time process instead."""
    with tempfile.NamedTemporaryFile("r") as out:
        run(["/usr/bin/time", "-q", "-f", "%M", "-o", out.name] + argv, cwd)
        return int(out.read().split()[-1]) * 1024


def run(argv, cwd):
    """Wall seconds of one process; a failure ends the script. Its peak memory is for peak_memory."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, _ = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"failed ({code}): {' '.join(argv)}\n{error}")
    return seconds


def make_batch(inputs, pictures, work, count=20):
    """A folder below work holding count copies of the pictures in turn; returns it and its names."""
    batch = os.path.join(work, "batch")
    os.mkdir(batch)
    for i in range(count):
        shutil.copy(os.path.join(inputs, pictures[i % len(pictures)]), os.path.join(batch, f"{i:02}.jpg"))
    return batch, sorted(os.listdir(batch))
