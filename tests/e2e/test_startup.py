"""First start, window placement, tray icon, shutdown and the one-instance guard of the real program."""

import os
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

FOLDERS = ["data", "data/HoardlySettings", "data/HoardlySettings/Temp", "data/HoardlySettings/Versions",
           "data/HoardlySettings/unziptoclip"]


def settings_value(env, section, key):
    """The value through hoardlyctl when it can read settings, else None."""
    if not (env.program_dir / "hoardlyctl").exists():
        return None
    result = env.hoardlyctl("settings", "get", section, key, check=False)
    value = result.stdout.strip()
    return value if result.returncode == 0 and value else None


class StartupTest(unittest.TestCase):
    def test_first_start_close_and_second_start(self):
        with X11Env(tray=True) as env:
            settings_file = env.settings_dir / "HoardlySettings.stm"

            first = env.start_hoardly()
            window = env.wait_window()
            for folder in FOLDERS:
                self.assertTrue((env.program_dir / folder).is_dir(), folder)
            self.assertTrue((env.settings_dir / "Hoardly.lock").exists())

            # 1000 x 700 and centred on the 1280 x 1024 screen: the frame's corner at the centred place.
            x, y, width, height = env.window_geometry(window)
            self.assertEqual((width, height), (1000, 700))
            left, _, top, _ = env.frame_extents(window)
            self.assertEqual((x - left, y - top), ((1280 - 1000) // 2, (1024 - 700) // 2))

            env.wait_until(lambda: "Hoardly" in env.tray_icons(), 10, "the tray icon")
            self.assertFalse(settings_file.exists(), "nothing is saved before it is needed")

            # The title bar's close (through the window manager) ends the program and saves the position.
            env.close_window(window)
            self.assertEqual(first.wait(15), 0)
            self.assertTrue(settings_file.exists())
            self.assertFalse((env.settings_dir / "Hoardly.lock").exists())
            width_saved = settings_value(env, "Application Position", "Width")
            if width_saved is not None:
                self.assertEqual(width_saved, "1000")

            # Second start while one runs: it hands over and ends without touching anything.
            running = env.start_hoardly()
            window = env.wait_window()
            env.wait_until(lambda: "Hoardly" in env.tray_icons(), 10, "the tray icon")
            before = settings_file.read_bytes()
            mtime = settings_file.stat().st_mtime_ns
            (env.settings_dir / "hItem.html").write_text("preview of the running instance")

            second = env.start_hoardly()
            self.assertEqual(second.wait(15), 0)
            self.assertIsNone(running.poll(), "the first instance keeps running")
            self.assertEqual(settings_file.read_bytes(), before)
            self.assertEqual(settings_file.stat().st_mtime_ns, mtime)
            self.assertTrue((env.settings_dir / "hItem.html").exists())
            self.assertEqual(env.find_windows(), [window])

            # "Exit" in the tray menu closes it for good, with the usual save.
            self.exit_through_tray(env)
            self.assertEqual(running.wait(15), 0)
            self.assertNotEqual(settings_file.stat().st_mtime_ns, mtime)

    @staticmethod
    def click_tray_icon(env, button):
        x, y, width, height = env.window_geometry(env.tray_icon("Hoardly"))
        env.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", str(button))

    def exit_through_tray(self, env):
        self.click_tray_icon(env, 3)
        time.sleep(0.5)
        env.xdotool("key", "Down", "Return")

    def test_tray_click_raises_a_covered_window_else_hides_it(self):
        with X11Env(tray=True) as env:
            app = env.start_hoardly()
            window = env.wait_window()
            env.wait_until(lambda: "Hoardly" in env.tray_icons(), 10, "the tray icon")

            # Entirely hidden behind another window: the click brings it to the front.
            env.spawn(["xmessage", "-geometry", "1280x990+0+0", "covering window"])
            cover = env.wait_window("^xmessage")
            env.wait_until(lambda: top_client(env, window, cover) == int(cover), 5, "the covering window on top")
            self.click_tray_icon(env, 1)
            env.wait_until(lambda: top_client(env, window, cover) == int(window), 5, "the window in front")
            self.assertEqual(env.find_windows(), [window])

            # In front and visible: the click puts it into the tray...
            time.sleep(1)  # a second click soon after the first would be a double click, which is ignored
            self.click_tray_icon(env, 1)
            env.wait_until(lambda: env.find_windows() == [], 5, "the window to go to the tray")

            # ...and the next one brings it back.
            time.sleep(1)
            self.click_tray_icon(env, 1)
            env.wait_until(lambda: env.find_windows() == [window], 5, "the window to come back")
            self.assertEqual(env.stop(app), 0)


def stacking(env):
    """Client windows bottom to top, as the window manager stacks them."""
    out = env.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(v, 16) for v in out.partition("#")[2].replace(",", " ").split()]


def top_client(env, *candidates):
    """Which of the given windows is stacked highest."""
    order = stacking(env)
    return max((int(c) for c in candidates), key=lambda c: order.index(c) if c in order else -1)


if __name__ == "__main__":
    if not os.environ.get("HOARDLY_BIN"):
        sys.exit("HOARDLY_BIN is not set")
    unittest.main(verbosity=2)
