#!/usr/bin/env python3
"""Whole-program figures of one large copy: a text of N MB (lines of 80 characters) copied with xclip into
the running program. Prints the time from the copy to the stored item, the peak resident memory of the
process (VmHWM) before and after, and the time from start to the shown window and the resident memory of
the next start over the same folder, beside those of a start without the large item.

    HOARDLY_BIN=build/src/app/hoardly HOARDLYCTL_BIN=build/tools/hoardlyctl/hoardlyctl \\
        python3 bench/measure_large_copy.py 50

--perf DIR records CPU profiles with perf (call graphs) of the copy (DIR/copy.data) and of the next start
(DIR/start.data, the first 20 s); the memory figures of such a run are those of perf, not of the program.

--burst K copies instead K short texts at 100 a second (one xclip each, every 10 ms) and prints how many
of them were stored.
"""
import argparse
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from x11env import X11Env  # noqa: E402


def status_mb(pid, key):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(key + ":"):
            return int(line.split()[1]) / 1024.0
    return 0.0


def repository_bytes(env):
    """Bytes of the repository files (repository, journal, previous generation)."""
    total = 0
    for path in env.settings_dir.glob("ClipboardContainer*"):
        try:
            total += path.stat().st_size
        except FileNotFoundError:
            pass  # renamed by a compaction meanwhile
    return total


def count(env):
    return int(env.hoardlyctl("count").stdout)


def start(env, perf_data=None):
    started = time.monotonic()
    if perf_data:
        proc = env.spawn(["perf", "record", "--call-graph", "dwarf,16384", "-F", "300", "-o", str(perf_data), "--", str(env.hoardly_path)],
                         cwd=str(env.program_dir))
    else:
        proc = env.start_hoardly()
    while not env.find_windows():
        time.sleep(0.005)
    return proc, (time.monotonic() - started) * 1000


def kill(env, proc):
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    while env.find_windows():
        time.sleep(0.01)


def measure_large(megabytes, perf_dir=None):
    with X11Env() as env:
        quiet(env)
        proc, empty_start_ms = start(env)
        time.sleep(1.0)
        empty_rss = status_mb(proc.pid, "VmRSS")
        hwm_before = status_mb(proc.pid, "VmHWM")
        # A repository with one small item first, as a user has: the large item then goes to the journal
        # as every change does (the very first save of a new folder writes the whole repository instead).
        small = env.spawn(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
        small.stdin.write(b"a small item first")
        small.stdin.close()
        while count(env) < 1:
            time.sleep(0.05)
        time.sleep(1.0)
        stored_before = repository_bytes(env)
        line = "x" * 79 + "\n"
        text = line * (megabytes * 1024 * 1024 // len(line))
        recorder = None
        if perf_dir:
            recorder = env.spawn(["perf", "record", "--call-graph", "dwarf,16384", "-F", "300", "-o", str(Path(perf_dir) / "copy.data"), "-p", str(proc.pid)])
            time.sleep(1.0)
        started = time.monotonic()
        xclip = env.spawn(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
        xclip.stdin.write(text.encode())
        xclip.stdin.close()
        # Stored when the journal (or a rewritten repository) holds the text: watched by the files' sizes,
        # which costs nothing, where asking hoardlyctl every moment would load the whole repository each
        # time and take the CPU from the program; hoardlyctl then confirms.
        while repository_bytes(env) < stored_before + len(text):
            time.sleep(0.01)
        stored_s = time.monotonic() - started
        if count(env) < 2:
            sys.exit("the files grew but the item is not there")
        time.sleep(1.0)
        hwm_after = status_mb(proc.pid, "VmHWM")
        if recorder:
            recorder.send_signal(signal.SIGINT)
            recorder.wait()
        env.stop(proc)
        proc, next_start_ms = start(env, Path(perf_dir) / "start.data" if perf_dir else None)
        time.sleep(1.0)
        if perf_dir:
            time.sleep(20.0)
            child = int(Path(f"/proc/{proc.pid}/task/{proc.pid}/children").read_text().split()[0])
            os.kill(child, signal.SIGTERM)
            proc.wait()
        next_rss = status_mb(proc.pid, "VmRSS") if proc.poll() is None else 0.0
        if proc.poll() is None:
            kill(env, proc)
        with open("/proc/loadavg") as f:
            print(f"machine load (1 min): {f.read().split()[0]}")
        print(f"{megabytes} MB text of {len(text) // 80} lines: stored {stored_s:.2f} s after the copy; peak RSS "
              f"{hwm_before:.0f} MB before, {hwm_after:.0f} MB after ({(hwm_after - hwm_before) / megabytes:.2f} times "
              f"the text above the peak before)")
        print(f"start to window: {empty_start_ms:.0f} ms with no items (RSS {empty_rss:.0f} MB), "
              f"{next_start_ms:.0f} ms with the large item (RSS {next_rss:.0f} MB)")


def measure_burst(copies):
    with X11Env() as env:
        quiet(env)
        proc, _ = start(env)
        time.sleep(1.0)
        for n in range(copies):
            xclip = env.spawn(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
            xclip.stdin.write(f"burst {n}".encode())
            xclip.stdin.close()
            time.sleep(0.01)
        time.sleep(3.0)
        print(f"{copies} copies at 100 a second: {count(env)} stored")
        env.stop(proc)


def quiet(env):
    # The widget map that end-to-end tests read is written again, flushed to disk, whenever the preview
    # pane changes page, which is once per capture: a cost of the tests, not of the program in use.
    if not os.environ.get("KEEP_WIDGET_MAP"):
        env.env.pop("HOARDLY_WIDGET_MAP", None)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("megabytes", nargs="?", type=int, default=50)
    parser.add_argument("--burst", type=int, default=0)
    parser.add_argument("--perf", metavar="DIR")
    args = parser.parse_args()
    if args.burst:
        measure_burst(args.burst)
    else:
        measure_large(args.megabytes, args.perf)
