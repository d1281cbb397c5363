"""Files saved in the shell become items while "ShellAsSource" is on: the real program over a temporary home
folder, with each of the two kernel mechanisms (fanotify when the process may use it, inotify forced by
HOARDLY_SHELL_WATCHER=inotify)."""

import ctypes
import json
import os
import subprocess
import sys
import time
import unittest
import zipfile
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

    def stored_text(self, env, caption):
        with zipfile.ZipFile(env.data_dir / (caption + "-File.zip")) as archive:
            return archive.read(caption).decode()

    def run_own_files_scenario(self, mechanism):
        """Only the user's own files in the user's own places, never through a link; files saved the way Qt
        programs save, files written into a folder tree just made, names that lose characters, and a file
        rewritten 20 times a second are all taken, each with its last content."""
        with X11Env() as env:
            home = env.program_dir.parent / "home"
            elsewhere = env.program_dir.parent / "elsewhere"
            (home / "docs").mkdir(parents=True)
            elsewhere.mkdir()
            secret = elsewhere / "secret.txt"
            secret.write_text("secret")
            os.chmod(secret, 0o600)
            env.env["HOME"] = str(home)
            env.env.pop("XDG_DATA_HOME", None)
            if mechanism == "inotify":
                env.env["HOARDLY_SHELL_WATCHER"] = "inotify"
            else:
                env.env.pop("HOARDLY_SHELL_WATCHER", None)
            for key, value in (("ShellAsSource", "1"), ("ZipFolder", "1"), ("FileSize", "1024")):
                env.hoardlyctl("settings", "set", "General Settings", key, value)
            app = env.start_hoardly()
            env.wait_window()
            probes = home / "probe"
            self.wait_watching(env, probes)
            docs = home / "docs"

            (docs / "shadow.txt").symlink_to(secret)
            (docs / "passwd.txt").symlink_to("/etc/passwd")
            (elsewhere / "other.txt").write_text("outside the home folder")
            for hidden in (home / ".cache" / "app" / "log.txt", docs / ".draft.txt",
                           home / "web" / "node_modules" / "pkg" / "readme.txt"):
                hidden.parent.mkdir(parents=True, exist_ok=True)
                hidden.write_text("hidden")
            if os.geteuid() == 0:
                others = docs / "others.txt"
                others.write_text("another user's")
                os.chown(others, 65534, 65534)
                os.utime(others)
            # Saved as Qt programs save: written unnamed, then linked into place.
            fd = os.open(docs, os.O_TMPFILE | os.O_WRONLY, 0o644)
            os.write(fd, b"linked into place")
            linked = ctypes.CDLL(None).linkat(-100, ("/proc/self/fd/%d" % fd).encode(), -100,
                                              str(docs / "qt.txt").encode(), 0x400)  # AT_FDCWD, AT_SYMLINK_FOLLOW
            self.assertEqual(linked, 0)
            os.close(fd)
            subprocess.run(["sh", "-c", 'mkdir -p "$1/new/a/b" && echo x > "$1/new/a/b/c.txt"', "sh", str(home)],
                           check=True)
            for i in range(1, 21):
                (docs / "rewrite.txt").write_text(str(i))
                time.sleep(0.05)
            (docs / "ab.txt").write_text("plain")
            self.wait_items(env, home, probes, ["ab.txt", "c.txt", "qt.txt", "rewrite.txt"], "own files stored")
            (docs / "a\nb.txt").write_text("with a line feed")
            self.wait_items(env, home, probes, ["ab.txt", "ab1.txt", "c.txt", "qt.txt", "rewrite.txt"],
                            "a\\nb.txt stored beside ab.txt")
            time.sleep(1.0)  # nothing else follows
            self.assertEqual(self.items_from(env, home, probes), ["ab.txt", "ab1.txt", "c.txt", "qt.txt", "rewrite.txt"])
            self.assertEqual(self.items_from(env, elsewhere), [])
            self.assertEqual(self.stored_text(env, "ab.txt"), "plain")
            self.assertEqual(self.stored_text(env, "ab1.txt"), "with a line feed")
            self.assertEqual(self.stored_text(env, "qt.txt"), "linked into place")
            self.assertEqual(self.stored_text(env, "rewrite.txt"), "20")
            for stored in env.data_dir.glob("*.zip"):
                with zipfile.ZipFile(stored) as archive:
                    for name in archive.namelist():
                        self.assertNotIn(b"secret", archive.read(name), stored.name)
                        self.assertNotIn(b"root:", archive.read(name), stored.name)
            self.assertEqual(env.stop(app), 0)

    def test_own_files_only_fanotify_or_the_fallback(self):
        self.run_own_files_scenario("default")

    def test_own_files_only_inotify(self):
        self.run_own_files_scenario("inotify")

    def test_fanotify_or_the_fallback(self):
        self.run_scenario("default")

    def test_inotify(self):
        self.run_scenario("inotify")


if __name__ == "__main__":
    unittest.main()
