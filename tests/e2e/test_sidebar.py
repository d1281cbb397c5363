"""The sidebar of the real program: docked at the right screen edge with its tab showing, it slides open
on its button, lists the favourites, and a double-click puts an item on the clipboard."""

import json
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env, SCREEN  # noqa: E402

SCREEN_WIDTH = int(SCREEN.split("x")[0])
SIDEBAR_WIDTH = 265


def item(caption, favorite, last_used_days):
    return {"Caption": caption, "TheContent": caption + "\r\n", "ContentType": 0, "Favorite": favorite,
            "TimesUsed": 1, "LastUsedDays": last_used_days, "Protected": False}


class SideBarTest(unittest.TestCase):
    def test_sidebar_lists_favourites_and_double_click_copies_back(self):
        with X11Env() as env:
            items = [item("plain one", False, 46000.5), item("starred text", True, 46001.5),
                     item("plain two", False, 46002.5)]
            source = Path(env.program_dir) / "items.json"
            source.write_text(json.dumps(items))
            env.hoardlyctl("import", str(source))
            env.hoardlyctl("settings", "set", "General Settings", "ShowSidebar", "1")
            env.start_hoardly()
            env.wait_window()
            bar = env.wait_window("^Sidebar$")
            x, y, w, h = env.window_geometry(bar)
            self.assertEqual((w, h), (SIDEBAR_WIDTH, 320))
            # Closed: only the 30-pixel tab shows, 20 pixels of it (openbox keeps a few more on screen).
            self.assertTrue(SCREEN_WIDTH - 30 <= x <= SCREEN_WIDTH - 20, f"closed at x = {x}")
            closed_x = x

            # The button in the tab slides it open.
            env.xdotool("mousemove", str(x + 10), str(y + 10), "click", "1")
            env.wait_until(lambda: env.window_geometry(bar)[0] == SCREEN_WIDTH - SIDEBAR_WIDTH, 10, "the slide")
            x = env.window_geometry(bar)[0]

            # The Favorites tab is in front; its only entry is the favourite. Double-click it.
            env.xdotool("mousemove", str(x + 31 + 60), str(y + 40), "click", "--repeat", "2", "--delay", "80", "1")
            env.wait_until(lambda: env.clipboard_get().strip() == "starred text", 10, "the item on the clipboard")
            time.sleep(0.3)

            # The button slides it closed again.
            env.xdotool("mousemove", str(x + 10), str(y + 10), "click", "1")
            env.wait_until(lambda: env.window_geometry(bar)[0] == closed_x, 10, "the slide back")


if __name__ == "__main__":
    unittest.main()
