"""A crash (a fatal signal) leaves an owner-only report with a named stack trace in the settings folder; the
stored items survive it, and the next start offers the report in the "Bug Report" window."""

import json
import os
import signal
import stat
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

PRIVATE = ["ssh root@db.internal -p 2222", "Dear Anna, the keys are under the mat"]


def items(env):
    return [(item["Caption"], item["TheContent"]) for item in json.loads(env.hoardlyctl("export", "--json").stdout)]


def message_boxes(env):
    """Visible windows titled "Hoardly" that are not the tray icon: message boxes. A window that closes while
    it is looked at is passed over."""
    boxes = []
    for window in env.find_windows("^Hoardly$"):
        try:
            if env.window_geometry(window)[2] > 64:
                boxes.append(window)
        except subprocess.CalledProcessError:
            pass
    return boxes


def answer(env, box, key):
    """Presses key in the message box until it has closed (a key pressed before the box has the focus is
    lost)."""
    def closed():
        if box not in message_boxes(env):
            return True
        try:
            env.activate(box)
            env.xdotool("key", "--clearmodifiers", key, check=False)
        except subprocess.CalledProcessError:
            pass
        return False
    env.wait_until(closed, 15, "the answer")


def wait_message_box(env):
    found = []
    env.wait_until(lambda: bool(found.extend(message_boxes(env)) or found), 20, "the message box")
    return found[0]


class CrashReportTest(unittest.TestCase):
    def test_a_crash_is_reported_at_the_next_start(self):
        with X11Env() as env:
            source = env.program_dir / "items.json"
            source.write_text(json.dumps([{"Caption": t, "TheContent": t, "ContentType": 0} for t in PRIVATE]))
            env.hoardlyctl("import", str(source))
            before = items(env)

            app = env.start_hoardly()
            env.wait_window()
            report_path = env.settings_dir / "CrashReport.txt"
            self.assertFalse(report_path.exists())
            # Idle in its event loop, so that the trace reaches down to main() within its frame limit.
            time.sleep(3)
            os.kill(app.pid, signal.SIGSEGV)
            # The signal still ends the process as it demands.
            self.assertEqual(app.wait(20), -signal.SIGSEGV)

            self.assertTrue(report_path.is_file())
            self.assertEqual(stat.S_IMODE(report_path.stat().st_mode), 0o600)
            report = report_path.read_text()
            for expected in ("Version: 1.7.1", "Signal: SIGSEGV (11)", "Items: 2", "Stack trace:\n#0 ", "main+0x",
                             "QCoreApplication"):
                self.assertIn(expected, report)
            for secret in PRIVATE + [str(env.program_dir)]:
                self.assertNotIn(secret, report)
            self.assertEqual(items(env), before)

            # The next start asks; Yes (the default button) opens the report's window.
            app = env.start_hoardly()
            env.wait_window()
            box = wait_message_box(env)
            self.assertFalse(report_path.exists())
            answer(env, box, "Return")
            window = env.wait_window("^Bug Report$")
            self.assertIsNone(app.poll())

            # One click into the report puts it on the clipboard, function names readable.
            x, y, width, height = env.window_geometry(window)
            env.xdotool("mousemove", "--window", window, str(width // 2), str(height // 3), "click", "1")
            copied = []
            env.wait_until(lambda: copied.append(env.clipboard_get()) or "Signal: SIGSEGV" in copied[-1], 10,
                           "the report on the clipboard")
            self.assertIn("QCoreApplication::exec()", copied[-1])
            self.assertNotIn("_ZN", copied[-1])

            env.close_window(window)
            env.wait_until(lambda: not env.find_windows("^Bug Report$"), 10, "the window to close")
            self.assertIsNone(app.poll())
            self.assertEqual(env.stop(app), 0)

    def test_no_is_asked_once_and_a_start_without_a_report_asks_nothing(self):
        with X11Env() as env:
            app = env.start_hoardly()
            env.wait_window()
            os.kill(app.pid, signal.SIGABRT)
            self.assertEqual(app.wait(20), -signal.SIGABRT)
            self.assertIn("Signal: SIGABRT", (env.settings_dir / "CrashReport.txt").read_text())

            app = env.start_hoardly()
            env.wait_window()
            box = wait_message_box(env)
            answer(env, box, "Escape")
            self.assertFalse((env.settings_dir / "CrashReport.txt").exists())
            self.assertEqual(env.stop(app), 0)

            app = env.start_hoardly()
            env.wait_window()
            time.sleep(2)
            self.assertEqual(message_boxes(env), [])
            self.assertEqual(env.find_windows("^Bug Report$"), [])
            self.assertEqual(env.stop(app), 0)


if __name__ == "__main__":
    unittest.main()
