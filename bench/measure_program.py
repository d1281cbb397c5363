#!/usr/bin/env python3
"""Whole-program figures of the running binary over a repository of N items (built with hoardlyctl
import): time from start to the shown main window, RSS right after start, and over 100 captured texts of
1 KB each the bytes written to the disk (/proc/PID/io write_bytes) and the CPU time of the process.

    HOARDLY_BIN=build/src/app/hoardly HOARDLYCTL_BIN=build/tools/hoardlyctl/hoardlyctl \
        python3 bench/measure_program.py 10000 100000

--journal K leaves a journal of K changes beside the repository before the start (JOURNAL_FILLER_BIN,
default build/bench/journal_filler). --growth measures instead the growth of RSS over 1,000 captured texts
of 10 KiB each. PERF_OUT=FILE records a CPU profile of the captures with perf. --cache DIR keeps the imported data folder in DIR and reuses it on the next run with the same size.
--starts N measures instead only the time from start to the shown window, N times over the
same folder (each run ended with SIGKILL, so the journal is still there for the next), and prints the
median, the fastest and the slowest run.
"""
import signal
import statistics

import argparse
import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from x11env import X11Env  # noqa: E402

CAPTURES = int(os.environ.get("CAPTURES", "100"))


def proc_io(pid):
    values = dict(line.split(": ") for line in Path(f"/proc/{pid}/io").read_text().splitlines())
    return int(values["write_bytes"])


def proc_cpu(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / 100.0  # utime + stime, in clock ticks of 1/100 s


def proc_rss_mb(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024.0
    return 0.0


def proc_rss_parts_mb(pid):
    """Anonymous (heap) and file-backed (program code, fonts) parts of the resident set."""
    parts = {}
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(("RssAnon:", "RssFile:")):
            parts[line.split(":")[0]] = int(line.split()[1]) / 1024.0
    return parts.get("RssAnon", 0.0), parts.get("RssFile", 0.0)


def capture(env, text, pause):
    xclip = env.spawn(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
    xclip.stdin.write(text.encode())
    xclip.stdin.close()
    time.sleep(pause)


def wait_for_window(env, started):
    # Polled every few milliseconds: xdotool's own --sync waits in steps of half a second.
    while not env.find_windows():
        if time.monotonic() - started > 60:
            raise TimeoutError("the main window")
        time.sleep(0.005)
    return (time.monotonic() - started) * 1000


def measure_starts(env, items, journal, runs):
    times = []
    for _ in range(runs):
        started = time.monotonic()
        proc = env.start_hoardly()
        times.append(wait_for_window(env, started))
        time.sleep(0.5)
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        while env.find_windows():
            time.sleep(0.01)
    print("each start (ms):", " ".join(f"{t:.0f}" for t in times))
    print(f"{items} items (+{journal} journal records): start to window over {runs} starts: median "
          f"{statistics.median(times):.0f} ms, fastest {min(times):.0f} ms, slowest {max(times):.0f} ms")


def fill(env, items, cache):
    """Imports the items, or copies the data folder an earlier run with the same --cache kept."""
    kept = Path(cache) / f"data-{items}" if cache else None
    if kept and kept.is_dir():
        shutil.copytree(kept, env.data_dir, dirs_exist_ok=True)
        return
    filler = "x" * 190
    data = [{"Caption": f"item {i}", "TheContent": f"item {i} {filler}\r\n", "ContentType": 0,
             "TimesUsed": 1} for i in range(items)]
    source = env.program_dir / "items.json"
    source.write_text(json.dumps(data))
    env.hoardlyctl("import", str(source), timeout=1800)
    source.unlink()
    if kept:
        shutil.copytree(env.data_dir, kept)


def measure(items, journal=0, growth=False, starts=0, cache=None):
    with X11Env() as env:
        quiet(env)
        fill(env, items, cache)
        if journal:
            filler = os.environ.get("JOURNAL_FILLER_BIN", "build/bench/journal_filler")
            subprocess.run([filler, str(env.program_dir), str(journal)], check=True, capture_output=True)

        if starts:
            measure_starts(env, items, journal, starts)
            return
        started = time.monotonic()
        proc = env.start_hoardly()
        start_ms = wait_for_window(env, started)
        time.sleep(1.0)
        rss = proc_rss_mb(proc.pid)

        if growth:
            anon_before, file_before = proc_rss_parts_mb(proc.pid)
            if os.environ.get("SMAPS_DIR"):
                Path(os.environ["SMAPS_DIR"], "before").write_text(Path(f"/proc/{proc.pid}/smaps").read_text())
            for n in range(1000):
                capture(env, f"growth {n} " + "g" * (10240 - 12), 0.2)
            time.sleep(2.0)
            grown = proc_rss_mb(proc.pid) - rss
            anon_after, file_after = proc_rss_parts_mb(proc.pid)
            if os.environ.get("SMAPS_DIR"):
                Path(os.environ["SMAPS_DIR"], "after").write_text(Path(f"/proc/{proc.pid}/smaps").read_text())
            count = int(env.hoardlyctl("count").stdout)
            env.stop(proc)
            print(f"{items} items: RSS {rss:.1f} MB after start, grew by {grown:.1f} MB over 1,000 captures of "
                  f"10 KiB ({grown / 10.0:.2f} times the text; anonymous {anon_after - anon_before:.1f} MB, "
                  f"file-backed {file_after - file_before:.1f} MB; {count - items} stored)")
            return

        perf = None
        if os.environ.get("PERF_OUT"):
            perf = subprocess.Popen(["perf", "record", "-e", "cpu-clock", "-F", "1000",
                                     *os.environ.get("PERF_CALLS", "-g").split(), "-p", str(proc.pid),
                                     "-o", os.environ["PERF_OUT"]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        io_before, cpu_before = proc_io(proc.pid), proc_cpu(proc.pid)
        for n in range(CAPTURES):
            capture(env, f"capture {n} " + "c" * 1010, 0.25)
        time.sleep(1.0)
        if perf:
            perf.send_signal(signal.SIGINT)
            perf.wait()
        io_after, cpu_after = proc_io(proc.pid), proc_cpu(proc.pid)
        count = int(env.hoardlyctl("count").stdout)
        env.stop(proc)
        print(f"{items} items (+{journal} journal records): start to window {start_ms:.0f} ms, RSS after start {rss:.1f} MB, "
              f"per 1 KB capture {(io_after - io_before) / CAPTURES / 1024:.1f} KB written, "
              f"{(cpu_after - cpu_before) / CAPTURES * 1000:.2f} ms CPU "
              f"({count - items} of {CAPTURES} captures stored)")


def quiet(env):
    # The widget map that end-to-end tests read is written again, flushed to disk, whenever the preview
    # pane changes page, which is once per capture: a cost of the tests, not of the program in use.
    if not os.environ.get("KEEP_WIDGET_MAP"):
        env.env.pop("HOARDLY_WIDGET_MAP", None)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("sizes", nargs="*", type=int, default=[10000, 100000])
    parser.add_argument("--journal", type=int, default=0)
    parser.add_argument("--growth", action="store_true")
    parser.add_argument("--starts", type=int, default=0)
    parser.add_argument("--cache", metavar="DIR", help="keep the imported data folder here and reuse it")
    args = parser.parse_args()
    for size in args.sizes:
        measure(size, args.journal, args.growth, args.starts, args.cache)
