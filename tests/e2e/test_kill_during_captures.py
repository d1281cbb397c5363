"""Kill -9 at random moments during a burst of captures: the repository always loads afterwards, and every
item that had been seen stored (through hoardlyctl, which reads the repository and its journal) is there,
after the kill and after the next start."""

import json
import os
import random
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

ROUNDS = int(os.environ.get("E2E_KILL_ROUNDS", "5"))


class KillDuringCapturesTest(unittest.TestCase):
    def contents(self):
        result = self.env.hoardlyctl("export", "--json")
        return {item["TheContent"] for item in json.loads(result.stdout)}

    def copy(self, text):
        proc = self.env.spawn(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
        proc.stdin.write(text.encode())
        proc.stdin.close()

    def test_items_seen_stored_survive_kill_9(self):
        rng = random.Random(int(os.environ.get("E2E_KILL_SEED", "15")))
        with X11Env() as env:
            self.env = env
            confirmed = set()
            for round_ in range(ROUNDS):
                proc = env.start_hoardly()
                env.wait_window()
                # The program loaded everything seen before.
                env.wait_until(lambda: confirmed <= self.contents(), 15, f"round {round_}: the earlier items")
                kill_after = rng.randint(8, 30)
                for n in range(kill_after + 10):
                    text = f"burst {round_} capture {n} " + "x" * rng.randint(10, 2000)
                    self.copy(text)
                    time.sleep(rng.uniform(0.02, 0.12))
                    if n % 4 == 3:
                        confirmed |= {c for c in self.contents() if c.startswith("burst ")}
                    if n == kill_after:
                        # Mid-burst: the capture of the text just copied may be under way.
                        time.sleep(rng.uniform(0.0, 0.05))
                        os.kill(proc.pid, signal.SIGKILL)
                        proc.wait(10)
                        break
                # hoardlyctl reads the repository left by the kill, then the program starts on it again.
                after_kill = self.contents()
                missing = confirmed - after_kill
                self.assertFalse(missing, f"round {round_}: {len(missing)} items seen stored were lost")
            self.assertGreater(len(confirmed), ROUNDS * 3, "the bursts were captured at all")
            proc = env.start_hoardly()
            env.wait_window()
            env.wait_until(lambda: confirmed <= self.contents(), 15, "the items after the last kill")
            env.stop(proc)
            self.assertTrue(confirmed <= self.contents())


if __name__ == "__main__":
    unittest.main()
