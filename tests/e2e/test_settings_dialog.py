"""The settings dialog of the real program: the toolbar button opens it, the keyboard changes the hot key
and the item limit and asks to start at log-in; OK saves the settings (seen through hoardlyctl), writes the
autostart entry naming this executable, and the new hot key opens the menu at once."""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

DIALOG = "^Settings$"


class SettingsDialogTest(unittest.TestCase):
    def setting(self, key):
        return self.env.hoardlyctl("settings", "get", "General Settings", key).stdout.strip()

    def popups(self):
        """Mapped override-redirect windows of the program: its open menus."""
        found = []
        for wid in self.env.xdotool("search", "--onlyvisible", "--class", "hoardly", check=False).split():
            if "Override Redirect State: yes" in self.env.run("xwininfo", "-id", wid, check=False):
                found.append(wid)
        return found

    def keys(self, *keys):
        for key in keys:
            self.env.xdotool("key", "--clearmodifiers", key)
            time.sleep(0.15)

    def test_ok_saves_the_hot_key_and_the_limit_and_the_new_key_opens_the_menu(self):
        with X11Env() as env:
            self.env = env
            # No secret service and no log-in entries of the machine's user are touched.
            env.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + str(env.program_dir / "no-bus")
            env.env["XDG_CONFIG_HOME"] = str(env.program_dir / "config")
            env.hoardlyctl("settings", "set", "General Settings", "HotKey", "++")
            env.start_hoardly()
            main = env.wait_window()
            env.activate(main)
            env.click_widget(main, "m_settingsButton")
            dialog = env.wait_window(DIALOG)
            env.activate(dialog)

            # The keyboard starts on the tab row. "Advanced": Tab enters the page at "Start minimize"; the
            # eighth Tab reaches the "Items" limit.
            self.keys("ctrl+Tab", *["Tab"] * 8, "ctrl+a")
            env.xdotool("type", "250")
            # Back to the tab row, on to "System", into its first box: the hot key's first modifier.
            self.keys(*["shift+Tab"] * 8, *["ctrl+Tab"] * 4, "Tab")
            # Typing picks entries of the boxes. Seven stops further on (past the key-capture button): "Start
            # Hoardly when I log in".
            self.keys("c", "Tab", "a", "Tab", "k", *["Tab"] * 7, "space")
            self.keys("Return")

            env.wait_until(lambda: not env.find_windows(DIALOG), 10, "the dialog closed by OK")
            self.assertEqual(self.setting("HotKey"), "CTRL+ALT+K")
            self.assertEqual(self.setting("LimitItems"), "250")
            entry = (env.program_dir / "config" / "autostart" / "hoardly.desktop").read_text()
            self.assertIn('\nExec="%s"\n' % env.hoardly_path, entry)

            env.xdotool("key", "ctrl+alt+k")
            env.wait_until(lambda: self.popups(), 10, "the hot-key menu on the new key")
            env.xdotool("key", "Escape")
            env.wait_until(lambda: not self.popups(), 10, "the menu closed")


if __name__ == "__main__":
    unittest.main()
