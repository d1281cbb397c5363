"""The item list's layout in the real program: a filter typed into the box, a sorting and a grouping chosen
on the column header, Save Data Layout, and after a restart the same layout is back (saving it again writes
the same file)."""

import json
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

# The Caption column's header in the main window's client area (its designed size, 1000 x 700; the list
# starts right of the "Last copied" box). Toolbar buttons are found through the program's widget map.
CAPTION_HEADER = (300, 54)


class ItemListLayoutTest(unittest.TestCase):
    def layout(self):
        text = self.env.hoardlyctl("layout").stdout
        return json.loads(text) if text.strip() else None

    def layout_file(self):
        return self.env.settings_dir / "DataLayout.stm"

    def click(self, x, y, button="1"):
        self.env.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", button)
        time.sleep(0.4)

    def start(self):
        self.app = self.env.start_hoardly()
        self.window = self.env.wait_window()
        self.env.activate(self.window)
        time.sleep(0.5)

    def save_layout(self):
        before = self.layout_file().stat().st_mtime_ns if self.layout_file().exists() else None
        self.click(*self.env.widget_center("m_saveLayoutButton"))
        self.env.wait_until(lambda: self.layout_file().exists() and self.layout_file().stat().st_mtime_ns != before, 10,
                            "DataLayout.stm written")
        return self.layout()

    def test_filter_sort_group_save_restart(self):
        with X11Env() as env:
            self.env = env
            self.start()
            for text in ("apple pie", "Apple juice", "banana", "pineapple", "cherry"):
                env.clipboard_set(text)
                time.sleep(0.3)
            env.wait_until(lambda: env.hoardlyctl("count").stdout.strip() == "5", 15, "five items")
            self.assertIsNone(self.layout(), "no layout before the first save")

            self.click(*env.widget_center("m_filterEdit"))
            env.xdotool("type", "--delay", "40", "APPLE")
            env.xdotool("key", "Return")
            time.sleep(0.4)
            self.click(*CAPTION_HEADER)           # sorted by Caption, ascending
            self.click(*CAPTION_HEADER, button="3")  # the header menu
            env.xdotool("key", "g")               # "Group By This Column"
            time.sleep(0.4)

            saved = self.save_layout()
            self.assertEqual(saved["format"], "Hoardly data layout")
            self.assertEqual(saved["version"], 1)
            self.assertEqual(saved["filter"], {"field": "Caption", "like": "%APPLE%"})
            self.assertEqual(saved["sorting"], {"field": "Caption", "order": "ascending"})
            self.assertEqual(saved["grouping"], ["Caption"])
            self.assertEqual([s["field"] for s in saved["summaries"]], ["Caption", "ItemSize"])
            raw = self.layout_file().read_bytes()
            self.assertNotIn(b"Caption", raw, "the file is scrambled")

            env.stop(self.app)
            self.start()
            # Saving at once writes what was restored: the same layout, not the designed one.
            self.assertEqual(self.save_layout(), saved)
            env.stop(self.app)


if __name__ == "__main__":
    unittest.main()
