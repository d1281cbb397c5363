"""Files saved in the shell become items while "ShellAsSource" is on: the real program over a temporary home
folder, with each of the two kernel mechanisms (fanotify when the process may use it, inotify forced by
HOARDLY_SHELL_WATCHER=inotify)."""

import json
import os
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402


class ShellWatcherTest(unittest.TestCase):
    def items_from(self, env, folder, leave_out=None):
        """Items stored from below folder (apart from below leave_out), by caption. With fanotify as root,
        files saved elsewhere on the machine at the same time (by other programs) may become items too;
        they do not count here."""
        items = json.loads(env.hoardlyctl("export", "--json").stdout)
        return sorted(i["Caption"] for i in items if i["TheContent"].startswith(str(folder) + "/")
                      and not (leave_out and i["TheContent"].startswith(str(leave_out) + "/")))

    def wait_watching(self, env, probe_folder):
        """The watches are set up in the background: a probe file is saved again until it is taken."""
        probe_folder.mkdir()
        probe = probe_folder / "probe.txt"
        deadline = time.monotonic() + 60
        while not self.items_from(env, probe_folder):
            if time.monotonic() > deadline:
                raise TimeoutError("the shell watcher never took the probe file")
            probe.write_text(str(time.monotonic()))
            time.sleep(0.5)

    def wait_items(self, env, folder, leave_out, expected, what):
        try:
            env.wait_until(lambda: self.items_from(env, folder, leave_out) == expected, 15, what)
        except TimeoutError:
            self.assertEqual(self.items_from(env, folder, leave_out), expected, what)

    def run_scenario(self, mechanism):
        with X11Env() as env:
            home = env.program_dir.parent / "home"
            (home / "docs").mkdir(parents=True)
            (home / "docs" / "a.txt").write_text("renamed later")
            (home / "docs" / "unwanted.txt").write_text("deleted later")
            env.env["HOME"] = str(home)
            env.env.pop("XDG_DATA_HOME", None)
            if mechanism == "inotify":
                env.env["HOARDLY_SHELL_WATCHER"] = "inotify"
            else:
                env.env.pop("HOARDLY_SHELL_WATCHER", None)
            for key, value in (("ShellAsSource", "1"), ("FileVersionsToKeep", "3"),
                               # Large files saved elsewhere meanwhile are refused without a question.
                               ("FileSize", "1024")):
                env.hoardlyctl("settings", "set", "General Settings", key, value)

            app = env.start_hoardly()
            env.wait_window()
            probes = home / "probe"
            self.wait_watching(env, probes)

            docs = home / "docs"
            (docs / "notes.txt").write_text("first")
            os.rename(docs / "a.txt", docs / "b.txt")
            (docs / "folder.txt").mkdir()
            (docs / "report.do").write_text("not selected")
            (docs / "movie.avi").write_bytes(b"\0" * 1000)
            trash = home / ".local" / "share" / "Trash"
            (trash / "files").mkdir(parents=True)
            (trash / "info").mkdir(parents=True)
            os.rename(docs / "unwanted.txt", trash / "files" / "unwanted.txt")
            (trash / "info" / "unwanted.txt.trashinfo").write_text(
                "[Trash Info]\nPath=%s\nDeletionDate=2026-12-13T10:00:00\n" % (docs / "unwanted.txt"))

            self.wait_items(env, home, probes, ["b.txt", "notes.txt"], "notes.txt and b.txt stored")
            time.sleep(1.0)  # nothing else follows
            self.assertEqual(self.items_from(env, home, probes), ["b.txt", "notes.txt"])
            working = env.data_dir
            self.assertEqual((working / "notes.txt").read_text(), "first")
            self.assertFalse((working / "unwanted.txt").exists())
            self.assertFalse((working / "report.do").exists())

            # Saved again a while later: the copy is replaced and the first one kept as a version.
            time.sleep(2.5)
            (docs / "notes.txt").write_text("second")
            version = env.settings_dir / "Versions" / "0;notes.txt"
            env.wait_until(lambda: version.exists() and (working / "notes.txt").read_text() == "second", 15,
                           "the version of notes.txt")
            self.assertEqual(version.read_text(), "first")
            self.assertEqual(self.items_from(env, home, probes), ["b.txt", "notes.txt"])
            self.assertEqual(env.stop(app), 0)

    def test_fanotify_or_the_fallback(self):
        self.run_scenario("default")

    def test_inotify(self):
        self.run_scenario("inotify")


if __name__ == "__main__":
    unittest.main()
