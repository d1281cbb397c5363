"""Clipboard owners that a careless or hostile program makes: one that offers far more than the size
limit, and one that keeps taking the clipboard and never answers. The program must read neither whole nor
wait for them, and go on storing what other programs copy."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

OWNER = os.environ.get("E2E_SELECTION_OWNER", "")
LIMIT = 64 * 1024 * 1024


class HostileOwnersTest(unittest.TestCase):
    def items(self):
        return json.loads(self.env.hoardlyctl("export", "--json").stdout)

    def contents(self):
        return [item["TheContent"] for item in self.items()]

    def owner(self, *args):
        proc = self.env.spawn([OWNER, *args], stdout=subprocess.PIPE)
        self.assertEqual(proc.stdout.readline().strip(), b"ready")
        return proc

    def xclip(self, text):
        proc = self.env.spawn(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
        proc.stdin.write(text.encode())
        proc.stdin.close()
        return proc

    @staticmethod
    def stable(report):
        before = report.read_text()
        time.sleep(1.5)
        return report.read_text() == before

    def test_content_past_the_limit_is_not_read_further(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            self.env = env
            env.start_hoardly()
            env.wait_window()
            size = 300 * 1024 * 1024
            piece = 1024 * 1024
            cases = [
                # (why, the size announced at the start, most bytes that may be handed over, fewest)
                ("an owner that announces its size", None, piece, 0),
                ("an owner that announces too little", 0, LIMIT + 2 * piece, LIMIT - 2 * piece),
            ]
            for n, (why, announce, most, fewest) in enumerate(cases):
                report = Path(tmp) / f"delivered{n}"
                args = ["--size", str(size), "--piece", str(piece), "--report", str(report)]
                if announce is not None:
                    args += ["--announce", str(announce)]
                big = self.owner(*args)
                # The reader is done with it when no further piece is asked for.
                env.wait_until(lambda: self.stable(report), 60, "the transfer to end")
                text = f"small after the large one {n}"
                self.xclip(text)
                env.wait_until(lambda: text in self.contents(), 60, "the next copy")
                delivered = int(report.read_text())
                self.assertLessEqual(delivered, most, why + ": read past the limit")
                self.assertGreaterEqual(delivered, fewest, why)
                env.stop(big)
            self.assertEqual(len(self.items()), 2, "the large content is not stored")

    def test_owner_that_never_answers_is_ignored_and_others_are_stored(self):
        with X11Env() as env:
            self.env = env
            env.start_hoardly()
            env.wait_window()
            # Takes the clipboard every 3 s through a new window and answers nothing for a minute.
            hostile = self.owner("--text", "hostile", "--slow", "60000", "--retake", "3000")
            # Two time-outs (5 s each) make it ignored; after that, other programs' copies are read at once.
            time.sleep(12)
            stored = []
            for n in range(3):
                text = f"copied beside a hung owner {n}"
                self.xclip(text)
                try:
                    env.wait_until(lambda: text in self.contents(), 2.5, "the copy")
                    stored.append(text)
                except Exception:
                    pass
                time.sleep(3)
            env.stop(hostile)
            self.assertTrue(stored, "no copy was stored while the hung owner kept taking the clipboard")
            self.assertNotIn("hostile", self.contents())


if __name__ == "__main__":
    unittest.main()
