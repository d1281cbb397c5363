#!/usr/bin/env python3
"""The shell watcher's figures with the real program, for each mechanism (the default choice, and inotify
forced by HOARDLY_SHELL_WATCHER=inotify), over a temporary home folder:
- idle CPU: the process's CPU time (/proc/PID/stat utime + stime) over a minute of nothing happening,
  with "ShellAsSource" on, as a share of that minute;
  "off" is the program with "ShellAsSource" off, for comparison. With fanotify the whole file system is
  watched: files other programs save meanwhile (builds, caches) are real work, and the items they became
  are counted. "unmatched" is the default mechanism with only an extension no other program writes
  selected: the cost of watching itself while the rest of the machine writes files;
- a saved file to its item: from the write of a ".txt" file by this script until the program's stored copy
  is in the working folder and the repository's journal has grown (median and worst of 20 saves);
- "burst": 10,000 new ".txt" files written at once (into one new folder) until every one is stored: the
  time, the program's CPU time, its memory before, at its peak (VmHWM) and after.

    HOARDLY_BIN=build/src/app/hoardly HOARDLYCTL_BIN=build/tools/hoardlyctl/hoardlyctl \
        python3 bench/measure_shell_watcher.py [idle seconds, default 60] [off|default|unmatched|inotify|burst ...]
"""

import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from x11env import X11Env  # noqa: E402

SAVES = 20


def proc_cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / 100.0


def journal_size(env):
    return sum(p.stat().st_size for p in env.settings_dir.glob("ClipboardContainer*"))


def memory_kb(pid, field):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def measure_burst(files=10000):
    with X11Env() as env:
        home = env.program_dir.parent / "home"
        home.mkdir()
        env.env["HOME"] = str(home)
        env.hoardlyctl("settings", "set", "General Settings", "ShellAsSource", "1")
        proc = env.start_hoardly()
        env.wait_window()
        probe = home / "probe.txt"
        deadline = time.monotonic() + 60
        while not (env.data_dir / "probe.txt").exists():
            if time.monotonic() > deadline:
                raise TimeoutError("the shell watcher never took the probe file")
            probe.write_text(str(time.monotonic()))
            time.sleep(0.5)
        time.sleep(1.0)
        rss_before = memory_kb(proc.pid, "VmRSS")
        cpu_before = proc_cpu_seconds(proc.pid)
        burst = home / "burst"
        burst.mkdir()
        t0 = time.monotonic()
        for n in range(files):
            (burst / f"f{n}.txt").write_text(f"burst file {n}\n")
        written = time.monotonic() - t0
        while True:
            stored = sum(1 for p in os.scandir(env.data_dir) if p.name.startswith("f") and p.name.endswith(".txt"))
            if stored >= files:
                break
            if time.monotonic() - t0 > 1800:
                raise TimeoutError(f"only {stored} of {files} stored")
            time.sleep(0.5)
        took = time.monotonic() - t0
        cpu = proc_cpu_seconds(proc.pid) - cpu_before
        peak = memory_kb(proc.pid, "VmHWM")
        rss_after = memory_kb(proc.pid, "VmRSS")
        count = int(env.hoardlyctl("count").stdout)
        env.stop(proc)
        print(f"burst of {files} files ({written:.1f} s to write): all stored after {took:.1f} s, "
              f"CPU {cpu:.1f} s, memory {rss_before / 1024:.0f} MB before, peak {peak / 1024:.0f} MB, "
              f"{rss_after / 1024:.0f} MB after; {count} items")


def measure(mechanism, idle_seconds):
    if mechanism == "burst":
        measure_burst()
        return
    with X11Env() as env:
        home = env.program_dir.parent / "home"
        home.mkdir()
        env.env["HOME"] = str(home)
        if mechanism == "inotify":
            env.env["HOARDLY_SHELL_WATCHER"] = "inotify"
        env.hoardlyctl("settings", "set", "General Settings", "ShellAsSource", "0" if mechanism == "off" else "1")
        env.hoardlyctl("settings", "set", "General Settings", "FileSize", "1024")
        extension = ".txt"
        if mechanism == "unmatched":
            extension = ".hdlyx"
            env.hoardlyctl("settings", "set", "General Settings", "SelectedExtensions", f";{len(extension)}:{extension}")
        proc = env.start_hoardly()
        env.wait_window()
        time.sleep(5.0)  # start-up work and the watches' set-up are over

        before = proc_cpu_seconds(proc.pid)
        started = time.monotonic()
        time.sleep(idle_seconds)
        cpu = proc_cpu_seconds(proc.pid) - before
        wall = time.monotonic() - started
        stored_meanwhile = int(env.hoardlyctl("count").stdout)
        if mechanism == "off":
            env.stop(proc)
            print(f"off: idle CPU {cpu:.2f} s over {wall:.0f} s = {cpu / wall * 100:.3f} %")
            return

        latencies = []
        for n in range(SAVES):
            size = journal_size(env)
            copy = env.data_dir / f"saved{n}{extension}"
            t0 = time.monotonic()
            (home / f"saved{n}{extension}").write_text(f"saved file {n}\n")
            while not (copy.exists() and journal_size(env) != size):
                if time.monotonic() - t0 > 10:
                    raise TimeoutError(f"saved{n}{extension} did not become an item")
                time.sleep(0.001)
            latencies.append((time.monotonic() - t0) * 1000)
            time.sleep(0.3)
        env.stop(proc)
        print(f"{mechanism}: idle CPU {cpu:.2f} s over {wall:.0f} s = {cpu / wall * 100:.3f} % "
              f"({stored_meanwhile} files saved elsewhere stored meanwhile); "
              f"saved file to item: median {statistics.median(latencies):.1f} ms, worst {max(latencies):.1f} ms "
              f"({SAVES} saves)")


if __name__ == "__main__":
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 60.0
    for mechanism in sys.argv[2:] or ("off", "default", "unmatched", "inotify"):
        measure(mechanism, seconds)
