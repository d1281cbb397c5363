#!/usr/bin/env python3
"""How responsive the main window stays while a hostile clipboard owner takes the clipboard every 3 s and
answers slowly. Runs the real program under Xvfb with the main window shown, starts such an owner
(tests/e2e/selection_owner.cpp) and probes the program's GUI thread every 100 ms for the given time, then
prints the median, 99th percentile and worst answer time, the time spent in answers over 100 ms, and
whether a copy made by another program meanwhile was stored. The same probes without the owner come
first, as the baseline of the loaded machine.

The probe is a round trip through the GUI thread's event loop: a connection to the program's
single-instance socket that sends a line that is no request and closes its writing side; the program
accepts, reads and drops the connection on its GUI thread, and the probe times until its end is closed.

    HOARDLY_BIN=build/src/app/hoardly HOARDLYCTL_BIN=build/tools/hoardlyctl/hoardlyctl \\
    E2E_SELECTION_OWNER=build/tests/e2e/e2e_selection_owner \\
        python3 bench/measure_hostile_owner.py --seconds 60 --slow 2500
"""
import argparse
import hashlib
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from x11env import X11Env  # noqa: E402

STALL_MS = 100.0


def instance_socket(env):
    """The path of the program's single-instance socket: named after a hash of its working folder, in
    the temporary folder."""
    folder = str(env.data_dir)
    for working in (folder + "/", folder):
        name = "hoardly-" + hashlib.sha256(working.encode()).hexdigest()[:24]
        path = Path(tempfile.gettempdir()) / name
        if path.exists():
            return str(path)
    raise RuntimeError("the program's single-instance socket was not found")


def pings(path, seconds):
    """The answer times of the probes, in ms; one unanswered at the end counts from its sending."""
    times = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        sent = time.monotonic()
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            probe.settimeout(max(0.1, end - sent))
            try:
                probe.connect(path)
                probe.sendall(b"probe\n")
                probe.shutdown(socket.SHUT_WR)
                while probe.recv(64):
                    pass
            except socket.timeout:
                pass
        answered = time.monotonic()
        times.append((answered - sent) * 1000)
        time.sleep(max(0.0, 0.1 - (answered - sent)))
    return times


def summary(what, times):
    if not times:
        return f"{what}: no ping answered"
    ordered = sorted(times)
    p99 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))]
    stalled = sum(t for t in times if t > STALL_MS) / 1000
    return (f"{what}: {len(times)} pings, median {statistics.median(times):.1f} ms, 99th percentile {p99:.1f} ms, "
            f"worst {ordered[-1]:.1f} ms, {stalled:.1f} s in answers over {STALL_MS:.0f} ms")


def contents(env):
    return [item["TheContent"] for item in json.loads(env.hoardlyctl("export", "--json").stdout)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--slow", type=int, default=2500, help="ms the owner waits before each answer")
    parser.add_argument("--retake", type=int, default=3000, help="ms between the owner's takes of the clipboard")
    parser.add_argument("--size", type=int, default=0, help="bytes the owner serves (0: a short text)")
    args = parser.parse_args()
    with X11Env() as env:
        env.start_hoardly()
        env.wait_window()
        time.sleep(2.0)
        path = instance_socket(env)
        baseline = pings(path, min(10.0, args.seconds))
        owner_args = ["--text", "hostile", "--slow", str(args.slow), "--retake", str(args.retake)]
        if args.size:
            owner_args = ["--size", str(args.size), "--slow", str(args.slow), "--retake", str(args.retake)]
        owner = env.spawn([os.environ["E2E_SELECTION_OWNER"], *owner_args], stdout=subprocess.PIPE)
        if owner.stdout.readline().strip() != b"ready":
            sys.exit("the owner did not take the clipboard")
        # Another program copies halfway through; it must be stored although the owner takes the
        # clipboard back within 3 s.
        copied = "copied beside the hostile owner"

        def copy_later():
            time.sleep(args.seconds / 2)
            xclip = env.spawn(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
            xclip.stdin.write(copied.encode())
            xclip.stdin.close()

        copier = threading.Thread(target=copy_later)
        copier.start()
        hostile = pings(path, args.seconds)
        copier.join()
        stored = copied in contents(env)
        env.stop(owner)
        with open("/proc/loadavg") as f:
            load = f.read().split()[0]
        print(f"machine load (1 min) {load}; owner answers after {args.slow} ms, retakes every {args.retake} ms")
        print(summary("without the owner", baseline))
        print(summary(f"with the owner, {args.seconds:.0f} s", hostile))
        print(f"a copy by another program meanwhile: {'stored' if stored else 'NOT stored'}")


if __name__ == "__main__":
    main()
