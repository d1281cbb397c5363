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


def setting(env, section, key):
    """A value of the settings file, read by hoardlyctl."""
    return env.hoardlyctl("settings", "get", section, key).stdout.strip()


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
            # The first start of a repository records at once that its one-time content fix has run.
            self.assertEqual(setting(env, "General Settings", "FixedContent"), "1")

            # The title bar's first close (through the window manager) asks once whether to keep running in
            # the tray; No ends the program, keeps the answer and saves the position.
            env.close_window(window)
            question = self.wait_question(env)
            env.activate(question)
            env.xdotool("key", "alt+n")
            self.assertEqual(first.wait(15), 0)
            self.assertEqual(setting(env, "General Settings", "MinimizeX"), "0")
            self.assertTrue(settings_file.exists())
            self.assertFalse((env.settings_dir / "Hoardly.lock").exists())
            position = {key: setting(env, "Application Position", key)
                        for key in ("Left", "Top", "Width", "Height", "Maximized")}
            self.assertEqual(position, {"Left": "140", "Top": "162", "Width": "1000", "Height": "700",
                                        "Maximized": "0"})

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
        # "Exit" is the menu's last entry: Up from no selection goes round to it.
        env.xdotool("key", "Up", "Return")

    def test_minimize_x_and_confirm_exit(self):
        with X11Env(tray=True) as env:
            env.hoardlyctl("settings", "set", "General Settings", "MinimizeX", "1")
            env.hoardlyctl("settings", "set", "General Settings", "ConfirmExit", "1")
            app = env.start_hoardly()
            window = env.wait_window()
            env.wait_until(lambda: "Hoardly" in env.tray_icons(), 10, "the tray icon")

            # The title bar's close only sends the window to the tray.
            env.close_window(window)
            env.wait_until(lambda: env.find_windows() == [], 5, "the window to go to the tray")
            time.sleep(0.5)
            self.assertIsNone(app.poll())

            # "Exit" in the tray menu asks first; Yes closes and saves.
            self.exit_through_tray(env)
            question = self.wait_question(env)
            env.activate(question)
            env.xdotool("key", "Return")
            self.assertEqual(app.wait(15), 0)
            self.assertEqual(setting(env, "General Settings", "MinimizeX"), "1")
            self.assertEqual(setting(env, "Application Position", "Width"), "1000")

    def test_without_a_tray_minimising_keeps_the_window_on_the_desktop(self):
        with X11Env(tray=False) as env:
            env.hoardlyctl("settings", "set", "General Settings", "MinimizeX", "1")
            app = env.start_hoardly()
            window = env.wait_window()
            env.close_window(window)
            # Iconified by the window manager (it can be restored from there), not withdrawn into a tray.
            env.wait_until(lambda: "Iconic" in env.run("xprop", "-id", window, "WM_STATE", check=False), 5,
                           "the window to be minimised")
            time.sleep(0.5)
            self.assertIn("Iconic", env.run("xprop", "-id", window, "WM_STATE", check=False))
            self.assertIsNone(app.poll())
            self.assertEqual(env.stop(app), 0)

    @staticmethod
    def wait_question(env):
        """The message box titled "Hoardly" (the tray icon's window has the same name but icon size)."""
        found = []

        def shown():
            found[:] = [w for w in env.xdotool("search", "--onlyvisible", "--name", "^Hoardly$", check=False).split()
                        if env.window_geometry(w)[2] > 64]
            return bool(found)
        env.wait_until(shown, 10, "the exit question")
        return found[0]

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
