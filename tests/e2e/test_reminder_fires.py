"""A reminder of the real program: set one minute ahead, it fires on time with the reminder window on top
of the program in front without taking its keyboard, shows again after a restart until it is dismissed, and
Dismiss turns the item's reminder off and keeps its date."""

import datetime
import json
import os
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

TEXT_ENTRY = os.environ.get("E2E_TEXT_ENTRY", "")
REMINDER_WINDOW = "^Reminders$"
CAPTION = "call the dentist"


class ReminderTest(unittest.TestCase):
    def item(self, env):
        items = json.loads(env.hoardlyctl("export", "--json").stdout)
        return next(i for i in items if i["Caption"] == CAPTION)

    def test_reminder_fires_on_time_and_dismiss_writes_back(self):
        with X11Env() as env:
            due = (datetime.datetime.now() + datetime.timedelta(seconds=60)).replace(microsecond=0)
            due_text = due.strftime("%Y-%m-%dT%H:%M:%S")
            source = Path(env.program_dir) / "items.json"
            source.write_text(json.dumps([{"Caption": CAPTION, "TheContent": CAPTION + "\r\n", "ContentType": 0,
                                           "LastUsedDays": 46000.5, "TimesUsed": 1, "Protected": False,
                                           "Favorite": False, "WithReminder": 4, "ReminderDate": due_text}]))
            env.hoardlyctl("import", str(source))
            app = env.start_hoardly()
            env.wait_window()

            # Another program is in front, with the keyboard.
            entry = env.spawn([TEXT_ENTRY, "E2E Typing Target"], stdout=subprocess.PIPE)
            self.assertEqual(entry.stdout.readline().strip(), b"ready")
            target = env.wait_window("^E2E Typing Target$")
            env.activate(target)
            self.assertEqual(env.find_windows(REMINDER_WINDOW), [], "nothing is due yet")

            reminder = env.wait_window(REMINDER_WINDOW, timeout=150)
            fired = datetime.datetime.now()
            self.assertGreaterEqual(fired, due - datetime.timedelta(seconds=1), "not before its moment")
            self.assertLess(fired, due + datetime.timedelta(seconds=20), "on time")
            time.sleep(0.5)
            self.assertEqual(env.run("xdotool", "getactivewindow").strip(), str(int(target)),
                             "the program in front keeps the keyboard")
            self.assertEqual(self.item(env)["WithReminder"], 4, "a fired reminder stays on until dismissed")

            # Not dismissed, it survives a restart: due at start, it shows again once the window is up.
            env.stop(app)
            env.wait_until(lambda: not env.find_windows(REMINDER_WINDOW), 10, "the program ended")
            env.start_hoardly()
            env.wait_window()
            reminder = env.wait_window(REMINDER_WINDOW, timeout=30)

            # Dismiss (Delete on the selected entry): the window goes, the item's reminder is off.
            env.activate(reminder)
            env.xdotool("key", "Delete")
            env.wait_until(lambda: not env.find_windows(REMINDER_WINDOW), 10, "the reminder window closed")
            env.wait_until(lambda: self.item(env)["WithReminder"] == 0, 10, "WithReminder written")
            self.assertEqual(self.item(env)["ReminderDate"], due_text, "the date is kept")


if __name__ == "__main__":
    unittest.main()
