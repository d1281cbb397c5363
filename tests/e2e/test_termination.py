"""The real program ends promptly on a termination request, even with a message box open, and a start that
cannot go on says why instead of ending without a word or hanging."""

import json
import os
import signal
import socket
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402


def items(env):
    return [(item["Caption"], item["TheContent"]) for item in json.loads(env.hoardlyctl("export", "--json").stdout)]


def wait_message_box(env):
    """A visible window titled "Hoardly" that is not the tray icon: a message box."""
    found = []

    def shown():
        found[:] = [w for w in env.xdotool("search", "--onlyvisible", "--name", "^Hoardly$", check=False).split()
                    if env.window_geometry(w)[2] > 64]
        return bool(found)
    env.wait_until(shown, 15, "the message box")
    return found[0]


class TerminationTest(unittest.TestCase):
    def test_sigterm_while_the_start_up_box_is_open_ends_in_order(self):
        with X11Env() as env:
            texts = ["ssh user@host -p 2222", "a,b c"]
            source = env.program_dir / "items.json"
            source.write_text(json.dumps([{"Caption": t, "TheContent": t, "ContentType": 0} for t in texts]))
            env.hoardlyctl("import", str(source))
            before = items(env)
            self.assertEqual([content for _, content in before], texts)
            # A lost settings file: the start says so in a box, which stays open.
            (env.settings_dir / "HoardlySettings.stm").unlink()
            app = env.start_hoardly()
            wait_message_box(env)
            time.sleep(0.5)
            self.assertIsNone(app.poll())

            app.send_signal(signal.SIGTERM)
            self.assertEqual(app.wait(10), 0)
            self.assertFalse((env.settings_dir / "Hoardly.lock").exists())
            # The items are as they were: nothing lost, and no text split at its blanks because the
            # settings were gone.
            self.assertEqual(items(env), before)

    def test_a_start_while_another_program_holds_the_data_folder_says_so(self):
        with X11Env() as env:
            env.settings_dir.mkdir(parents=True)
            holder = env.spawn(["sleep", "120"])
            lock = env.settings_dir / "Hoardly.lock"
            lock.write_text(f"{holder.pid}\nsleep\n{socket.gethostname()}\n")
            app = env.start_hoardly(stderr=subprocess.PIPE)
            box = wait_message_box(env)
            self.assertEqual(env.find_windows(), [], "no main window over a folder in use")
            env.activate(box)
            env.xdotool("key", "Return")
            self.assertNotEqual(app.wait(10), 0)
            error = app.stderr.read().decode()
            self.assertIn("Another process is using the data folder", error)
            self.assertIn(f"sleep, process {holder.pid}", error)
            self.assertEqual(lock.read_text(), f"{holder.pid}\nsleep\n{socket.gethostname()}\n")

    def test_a_language_setting_naming_a_fifo_does_not_hang_the_start(self):
        with X11Env() as env:
            env.hoardlyctl("settings", "set", "General Settings", "Language", "Pipe")
            os.mkfifo(env.settings_dir / "Pipe.clf")
            app = env.start_hoardly()
            env.wait_window()
            self.assertEqual(env.stop(app), 0)


if __name__ == "__main__":
    if not os.environ.get("HOARDLY_BIN"):
        sys.exit("HOARDLY_BIN is not set")
    unittest.main(verbosity=2)
