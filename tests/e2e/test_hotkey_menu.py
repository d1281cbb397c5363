"""The hot-key menu of the real program: a global key opens it over another program, the keyboard picks an
entry, and the item is pasted into that program; a key held by another program gives no menu."""

import json
import os
import subprocess
import sys
import threading
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

TEXT_ENTRY = os.environ.get("E2E_TEXT_ENTRY", "")
KEY_GRABBER = os.environ.get("E2E_KEY_GRABBER", "")
TARGET_TITLE = "E2E Paste Target"
HOT_KEY = "ctrl+alt+v"


class TextEntry:
    """The test's line edit in its own window; collects every text it reports."""

    def __init__(self, env):
        self.proc = env.spawn([TEXT_ENTRY, TARGET_TITLE], stdout=subprocess.PIPE)
        self.texts = []
        assert self.proc.stdout.readline().strip() == b"ready"
        threading.Thread(target=self._read, daemon=True).start()
        self.window = env.wait_window("^" + TARGET_TITLE + "$")

    def _read(self):
        for line in self.proc.stdout:
            if line.startswith(b"text: "):
                self.texts.append(line[len(b"text: "):].rstrip(b"\n").decode())

    @property
    def text(self):
        return self.texts[-1] if self.texts else ""


class HotKeyMenuTest(unittest.TestCase):
    def items(self):
        return json.loads(self.env.hoardlyctl("export", "--json").stdout)

    def item(self, caption):
        return next((i for i in self.items() if i["Caption"] == caption), None)

    def copy(self, text):
        proc = self.env.spawn(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE)
        proc.stdin.write(text.encode())
        proc.stdin.close()
        self.env.wait_until(lambda: self.item(text) is not None, 15, f"the item {text!r}")

    def popups(self):
        """Mapped override-redirect windows of the program: its open menus."""
        out = self.env.xdotool("search", "--onlyvisible", "--class", "hoardly", check=False).split()
        found = []
        for wid in out:
            attrs = self.env.run("xwininfo", "-id", wid, check=False)
            if "Override Redirect State: yes" in attrs:
                found.append(wid)
        return found

    def start(self, hot_key, stderr=None):
        self.env.hoardlyctl("settings", "set", "General Settings", "HotKey", hot_key)
        app = self.env.start_hoardly(stderr=stderr)
        self.env.wait_window()
        return app

    def focus_target(self, entry):
        self.env.activate(entry.window)
        x, y, w, h = self.env.window_geometry(entry.window)
        # The menu opens at the mouse cursor: over the program in front.
        self.env.xdotool("mousemove", str(x + w // 2), str(y + h // 2))

    def test_menu_pastes_the_chosen_item_into_the_program_in_front(self):
        with X11Env() as env:
            self.env = env
            self.start("CTRL+ALT+V")
            for text in ("alpha", "bravo", "charlie"):
                self.copy(text)
                time.sleep(0.3)  # distinct LastUsed times
            used_before = self.item("bravo")["TimesUsed"]

            entry = TextEntry(env)
            self.focus_target(entry)
            env.xdotool("key", HOT_KEY)
            env.wait_until(lambda: self.popups(), 10, "the hot-key menu")
            # The menu has the keyboard although the text window stays the active one: the last used items
            # are numbered, newest first, and "2" pastes the second one.
            env.xdotool("key", "2")
            env.wait_until(lambda: "bravo" in entry.text, 10, "the paste in the text window")
            self.assertEqual(entry.text.strip(), "bravo")
            self.assertEqual(env.run("xdotool", "getactivewindow").strip(), str(int(entry.window)),
                             "the text window is still the active one")
            env.wait_until(lambda: self.item("bravo")["TimesUsed"] > used_before, 10, "bravo used again")
            self.assertEqual(env.clipboard_get().rstrip("\r\n"), "bravo")

            # Esc closes the menu and pastes nothing.
            env.xdotool("key", HOT_KEY)
            env.wait_until(lambda: self.popups(), 10, "the hot-key menu again")
            env.xdotool("key", "Escape")
            env.wait_until(lambda: not self.popups(), 10, "the menu closed")
            time.sleep(0.5)
            self.assertEqual(entry.text.strip(), "bravo")

            # With Num Lock on the same combination still opens the menu.
            env.xdotool("key", "Num_Lock")
            env.xdotool("key", HOT_KEY)
            env.wait_until(lambda: self.popups(), 10, "the hot-key menu with Num Lock on")
            env.xdotool("key", "Escape")
            env.wait_until(lambda: not self.popups(), 10, "the menu closed")
            env.xdotool("key", "Num_Lock")

    def test_typing_searches_every_item_and_enter_pastes_the_first_match(self):
        with X11Env() as env:
            self.env = env
            self.start("CTRL+ALT+V")
            for text in ("alpha", "bravo", "charlie"):
                self.copy(text)
                time.sleep(0.3)  # distinct LastUsed times: "alpha" is the oldest, not the first entry
            entry = TextEntry(env)
            self.focus_target(entry)
            env.xdotool("key", HOT_KEY)
            env.wait_until(lambda: self.popups(), 10, "the hot-key menu")
            time.sleep(0.3)
            env.xdotool("type", "ALP")
            env.xdotool("key", "Return")
            env.wait_until(lambda: "alpha" in entry.text, 10, "the match pasted in the text window")
            self.assertEqual(entry.text.strip(), "alpha")

    def test_super_as_a_modifier(self):
        with X11Env() as env:
            self.env = env
            self.start("SUPER+ALT+V")
            self.copy("alpha")
            entry = TextEntry(env)
            self.focus_target(entry)
            env.xdotool("key", "super+alt+v")
            env.wait_until(lambda: self.popups(), 10, "the hot-key menu on Super+Alt+V")
            env.xdotool("key", "1")
            env.wait_until(lambda: "alpha" in entry.text, 10, "the paste in the text window")

    def test_hot_key_held_by_another_program_gives_no_menu(self):
        with X11Env() as env:
            self.env = env
            grabber = env.spawn([KEY_GRABBER, "v"], stdout=subprocess.PIPE)
            self.assertEqual(grabber.stdout.readline().strip(), b"ready")
            log = Path(env.program_dir) / "stderr.txt"
            with open(log, "wb") as err:
                app = self.start("CTRL+ALT+V", stderr=err)
                self.copy("alpha")
                entry = TextEntry(env)
                self.focus_target(entry)
                env.xdotool("key", HOT_KEY)
                time.sleep(1.0)
                self.assertEqual(self.popups(), [])
                env.xdotool("key", "Down", "Right", "Return")
                time.sleep(0.5)
                self.assertEqual(entry.text, "")
                self.assertIsNone(app.poll(), "the program still runs")
            self.assertIn("The hot key could not be registered", log.read_text())


if __name__ == "__main__":
    unittest.main()
