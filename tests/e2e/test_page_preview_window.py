"""The embedded browser with the real program: the first page opened in the preview is drawn inside the
main window, and the main window stays the same X window all along: it is never destroyed, unmapped and
made anew for the browser (the user would see it vanish and come back)."""

import re
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402
from http_recorder import HttpRecorder  # noqa: E402
import test_copy_back  # noqa: E402  (its helpers; importing the class itself would run its tests here)

# A page of one colour that no other part of the window has.
PAGE_COLOUR = (0x20, 0xC0, 0x40)
PAGE = (b"<html><body style='margin:0;background:#20c040'>"
        b"<div style='height:3000px'>Signed in</div></body></html>")


def close_to(pixel, colour, slack=12):
    return all(abs(a - b) <= slack for a, b in zip(pixel, colour))


class PagePreviewWindowTest(unittest.TestCase):
    _helpers = test_copy_back.CopyBackTest
    items, item, wait_item, xclip, focus_row = (_helpers.items, _helpers.item, _helpers.wait_item,
                                                _helpers.xclip, _helpers.focus_row)

    def setUp(self):
        self.list_clicked = False

    def pixel(self, name):
        """The colour on the screen in the middle of a named widget of the main window (whichever X window
        shows it now)."""
        try:
            left, top, _, _ = self.env.window_geometry(self.env.wait_window())
            x, y = self.env.widget_center(name)
            data = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{left + x}+{top + y}", "+repage",
                                   "-depth", "8", "txt:-"],
                                  env=self.env.env, capture_output=True, text=True, timeout=30, check=True).stdout
        except subprocess.CalledProcessError:
            # A window searched while the browser makes or drops its own helper windows can vanish under
            # xdotool (BadWindow): look again on the next round.
            return (-1000, -1000, -1000)
        # ImageMagick's text form: "0,0: (32,192,64)  #20C040  srgb(32,192,64)".
        colour = re.search(r"#([0-9A-Fa-f]{6})", data).group(1)
        return tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))

    def test_first_page_keeps_the_main_window(self):
        with HttpRecorder(pages={"/login": PAGE}) as server, X11Env() as env:
            self.env = env
            env.start_hoardly()
            window = env.wait_window()
            link = server.url("/login?token=once")
            self.xclip(link)
            self.wait_item(link, "the link item")
            self.focus_row(0)
            time.sleep(1)
            self.assertEqual(self.window, window)

            # Every structure change of the main window from here on: an unmap or a destruction is what
            # the user sees as the window disappearing.
            events = env.spawn(["xev", "-id", window, "-event", "structure"], stdout=subprocess.PIPE, text=True)
            time.sleep(0.5)
            env.click_widget(window, "m_openPageButton")
            env.wait_until(lambda: "/login?token=once" in server.received(), 60, "the page opened on request")

            # The page is drawn where the preview was, inside the main window.
            env.wait_until(lambda: close_to(self.pixel("m_pagePreview"), PAGE_COLOUR), 30,
                           "the page drawn in the preview")
            time.sleep(1)
            self.assertEqual(env.find_windows(), [window], "the main window was made anew")
            self.assertIn("IsViewable", env.run("xwininfo", "-id", window))

            env.stop(events)
            log = events.stdout.read()
            for event in ("UnmapNotify", "DestroyNotify"):
                self.assertNotIn(event, log, f"the main window got {event} when the page opened")


if __name__ == "__main__":
    unittest.main()
