"""File lists that name the root, the program's own folders or "." and ".." never destroy anything: the
program, its data folder, its settings and the stored copies all survive, and the program keeps running."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402


class HostileFileListTest(unittest.TestCase):
    def items(self, env):
        return json.loads(env.hoardlyctl("export", "--json").stdout)

    def captions(self, env):
        return [item["Caption"] for item in self.items(env)]

    def snapshot(self, env):
        """Every file below the program folder with its bytes (the e2e program folder is small)."""
        return {p.relative_to(env.program_dir): p.read_bytes() for p in env.program_dir.rglob("*")
                if p.is_file() and "Temp" not in p.parts and p.suffix != ".lock"}

    def test_hostile_paths_leave_everything_in_place(self):
        for zipped in ("0", "1"):
            with self.subTest(zipped=zipped), X11Env() as env, tempfile.TemporaryDirectory() as tmp:
                src = Path(tmp) / "src"
                (src / "sub" / "x").mkdir(parents=True)
                (src / "sub" / "a.txt").write_text("a\n")
                env.settings_dir.mkdir(parents=True)
                env.hoardlyctl("settings", "set", "General Settings", "ZipFolder", zipped)
                app = env.start_hoardly()
                env.wait_window()
                # A stored copy of an item, to see that it survives too.
                env.clipboard_set((src / "sub" / "a.txt").as_uri() + "\r\n", target="text/uri-list")
                env.wait_until(lambda: "a.txt" in self.captions(env), 15, "the file item")
                env.clipboard_set("marker 0")
                env.wait_until(lambda: "marker 0" in self.captions(env), 15, "marker 0")
                before = self.snapshot(env)
                self.assertIn(Path("hoardly"), before)

                hostile = ["file:///", "file://" + str(env.data_dir) + "/..", "file://" + str(env.data_dir) + "/.",
                           "file://" + str(env.settings_dir) + "/..", "file://" + str(src) + "/sub/x/..",
                           "file://" + str(src) + "/sub/.",
                           "file://" + str(env.data_dir / ("a.txt-File.zip" if zipped == "1" else "a.txt"))]
                for n, uri in enumerate(hostile, start=1):
                    env.clipboard_set(uri + "\r\n", target="text/uri-list")
                    # The next change is handled only after this one: a text marker shows it was.
                    env.clipboard_set("marker %d" % n)
                    env.wait_until(lambda: "marker %d" % n in self.captions(env), 20, "marker %d" % n)
                    self.assertIsNone(app.poll(), uri)
                    after = self.snapshot(env)
                    for path, data in before.items():
                        if path.parts[-1] in ("ClipboardContainer.stm", "ClipboardContainer.journal", "Icons.stm", "HoardlySettings.stm"):
                            self.assertIn(path, after, uri)  # rewritten with every item
                        else:
                            self.assertEqual(after.get(path), data, "%s changed %s" % (uri, path))
                captions = self.captions(env)
                self.assertEqual(captions.count("a.txt"), 1)
                self.assertIn("sub", captions)  # ".../sub/." and ".../sub/x/.." name the folder sub
                self.assertFalse(any(c in ("", ".", "..", "data", "HoardlySettings") for c in captions), captions)


if __name__ == "__main__":
    unittest.main()
