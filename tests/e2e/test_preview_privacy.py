"""What the preview fetches, with the real program: a copied link or HTML fragment makes no request at all
(the link may be a one-time sign-in link, the fragment may carry tracking pictures and scripts), and the
page of a link loads only when the user presses "Open page" in the preview."""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402
from http_recorder import HttpRecorder  # noqa: E402
import test_copy_back  # noqa: E402  (its helpers; importing the class itself would run its tests here)

# Time for a preview that would fetch to have done so (the old one asked within half a second).
SETTLE_S = 4


class PreviewPrivacyTest(unittest.TestCase):
    _helpers = test_copy_back.CopyBackTest
    items, item, wait_item, xclip, focus_row = (_helpers.items, _helpers.item, _helpers.wait_item,
                                                _helpers.xclip, _helpers.focus_row)

    def setUp(self):
        self.list_clicked = False

    def warm_up(self):
        """A harmless HTML item first: a preview that uses a browser has it running by now, so what it would
        fetch for the next item is fetched at once."""
        self.xclip("<p>warm up</p>", target="text/html")
        self.wait_item("warm up", "the warm-up item")
        time.sleep(SETTLE_S)

    def wait_caption_start(self, start, what):
        self.env.wait_until(lambda: any(i["Caption"].startswith(start) for i in self.items()), 15, what)

    def dialogs(self):
        """Visible windows other than the main window and its tray icon (a script's alert box, say)."""
        names = []
        for wid in self.env.xdotool("search", "--onlyvisible", "--name", ".", check=False).split():
            name = self.env.xdotool("getwindowname", wid, check=False).strip()
            if name and not name.startswith("Hoardly") and name not in ("openbox", ""):
                names.append(name)
        return names

    def test_copied_link_is_fetched_only_when_opened(self):
        page = (b"<html><body><p>Signed in</p><script>alert('hello');"
                b"fetch('/after-alert');</script></body></html>")
        with HttpRecorder(pages={"/login": page}) as server, X11Env() as env:
            self.env = env
            env.start_hoardly()
            window = env.wait_window()
            self.warm_up()
            link = server.url("/login?token=once")
            self.xclip(link)
            self.wait_item(link, "the link item")
            # The capture focused the new item, so its preview is up: it shows the address only.
            time.sleep(SETTLE_S)
            self.focus_row(0)  # the newest item, on top of the list
            time.sleep(SETTLE_S)
            self.assertEqual(server.received(), [], "copying or previewing a link fetched it")

            env.click_widget(window, "m_openPageButton")
            env.wait_until(lambda: "/login?token=once" in server.received(), 60, "the page opened on request")
            # The page runs its scripts, and its alert() holds nothing up.
            env.wait_until(lambda: "/after-alert" in server.received(), 30, "the script after the alert")
            self.assertEqual(self.dialogs(), [])

    def test_html_fragment_makes_no_request_and_opens_no_dialog(self):
        with HttpRecorder() as server, X11Env() as env:
            self.env = env
            env.start_hoardly()
            env.wait_window()
            self.warm_up()
            html = (f'<p>Fragment with a picture <img src="{server.url("/pixel.png")}"></p>'
                    f'<link rel="stylesheet" href="{server.url("/style.css")}">'
                    f'<script>fetch("{server.url("/script")}"); alert("boo");</script>'
                    f'<iframe src="{server.url("/frame")}"></iframe>')
            self.xclip(html, target="text/html")
            self.wait_caption_start("Fragment with a picture", "the HTML item")
            time.sleep(SETTLE_S)
            self.focus_row(0)  # the newest item, on top of the list
            time.sleep(SETTLE_S)
            self.assertEqual(server.received(), [], "the HTML preview fetched")
            self.assertEqual(self.dialogs(), [], "a script opened a dialog")
            # The window still answers: the next copy is stored.
            self.xclip("after the fragment")
            self.wait_item("after the fragment", "the next copy")


if __name__ == "__main__":
    unittest.main()
