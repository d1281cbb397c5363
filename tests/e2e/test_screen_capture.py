"""The two toolbar buttons that add items no other program copied: a dragged screen area becomes an image
item and goes back on the clipboard; typed text goes on the clipboard as rich and plain text and is stored
from there like any copy."""

import json
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402
from test_media_capture import png_bytes  # noqa: E402

# Centres of the toolbar buttons in the main window: copy back, screen capture, typed text.
CAPTURE_BUTTON = "m_addImageButton"
TEXT_BUTTON = "m_addTextItemButton"
PICKER = "^Hoardly screen capture$"
QUADRANTS = {(0, 0): (220, 30, 30), (1, 0): (30, 200, 40), (0, 1): (30, 40, 210), (1, 1): (240, 220, 20)}


def pixel(path, x, y):
    """(r, g, b) of one pixel of a picture file, read by ImageMagick."""
    out = subprocess.run(["convert", str(path), "-format", "%%[fx:int(255*p{%d,%d}.r)],%%[fx:int(255*p{%d,%d}.g)],"
                          "%%[fx:int(255*p{%d,%d}.b)]" % (x, y, x, y, x, y), "info:"],
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split(","))


def picture_size(path):
    out = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, text=True,
                         check=True).stdout
    return tuple(int(v) for v in out.split())


class ToolbarItemsTest(unittest.TestCase):
    def items(self, env):
        return json.loads(env.hoardlyctl("export", "--json").stdout)

    def start(self, env):
        app = env.start_hoardly()
        window = env.wait_window()
        env.xdotool("windowmove", "--sync", window, "0", "0")
        env.activate(window)
        time.sleep(0.5)
        return app, window

    @staticmethod
    def wait_picker(env):
        env.wait_until(lambda: env.find_windows(PICKER), 20, "the screen-area picker")
        return env.find_windows(PICKER)[0]

    def click(self, env, window, name):
        env.click_widget(window, name)

    def test_a_dragged_area_becomes_an_image_item_and_goes_back_on_the_clipboard(self):
        with X11Env() as env:
            app, window = self.start(env)
            # A window of four known colours, each quadrant 100 x 100, beside the main window.
            picture = env.program_dir / "colours.png"
            picture.write_bytes(png_bytes(200, 200, lambda x, y: QUADRANTS[(x // 100, y // 100)]))
            env.spawn(["display", "-title", "colours", "-geometry", "+950+300", str(picture)])
            colours = env.wait_window("^colours$")
            time.sleep(1.0)
            left, top, width, height = env.window_geometry(colours)
            self.assertEqual((width, height), (200, 200))

            self.click(env, window, CAPTURE_BUTTON)
            # The message box first; OK starts the picker.
            box = env.wait_window("^Hoardly$")
            env.activate(box)
            env.xdotool("key", "--clearmodifiers", "Return")
            self.wait_picker(env)
            time.sleep(0.5)
            # From inside the red quadrant to inside the yellow one, dragged from lower right to upper left.
            x1, y1, x2, y2 = left + 50, top + 60, left + 170, top + 150
            env.xdotool("mousemove", str(x2), str(y2), "mousedown", "1")
            for step in range(1, 6):
                env.xdotool("mousemove", str(x2 - (x2 - x1) * step // 5), str(y2 - (y2 - y1) * step // 5))
                time.sleep(0.05)
            env.xdotool("mouseup", "1")

            env.wait_until(lambda: any(i["ContentType"] == 3 or i["Caption"].startswith("image")
                                       for i in self.items(env)), 15, "the image item")
            stored = env.data_dir / "image1.jpg"
            self.assertTrue(stored.exists())
            self.assertEqual(picture_size(stored), (x2 - x1, y2 - y1))
            # Corners: red at the top left, yellow at the bottom right; green and blue in between.
            for (x, y), quadrant in (((5, 5), (0, 0)), ((x2 - x1 - 5, y2 - y1 - 5), (1, 1)),
                                     ((x2 - x1 - 5, 5), (1, 0)), ((5, y2 - y1 - 5), (0, 1))):
                got, want = pixel(stored, x, y), QUADRANTS[quadrant]
                self.assertTrue(all(abs(a - b) <= 12 for a, b in zip(got, want)), f"{(x, y)}: {got} != {want}")
            # Copied back: with "GraphicsStore" 0 copy back asks for the picture or the file; "Yes" is the picture.
            question = env.wait_window("^Hoardly$")
            env.activate(question)
            env.xdotool("key", "--clearmodifiers", "Return")
            env.wait_until(lambda: "image/png" in env.clipboard_get("TARGETS"), 10, "the picture on the clipboard")
            self.assertEqual(len(self.items(env)), 1)

            # Esc in the picker stores nothing and leaves the clipboard alone.
            self.click(env, window, CAPTURE_BUTTON)
            box = env.wait_window("^Hoardly$")
            env.activate(box)
            env.xdotool("key", "--clearmodifiers", "Return")
            picker = self.wait_picker(env)
            env.activate(picker)
            env.xdotool("key", "--clearmodifiers", "Escape")
            env.wait_until(lambda: not env.find_windows(PICKER), 10, "the picker to close")
            time.sleep(0.5)
            self.assertEqual(len(self.items(env)), 1)
            self.assertEqual(env.stop(app), 0)

    def test_typed_text_is_trimmed_and_stored_through_the_clipboard(self):
        with X11Env() as env:
            app, window = self.start(env)
            self.click(env, window, TEXT_BUTTON)
            time.sleep(0.5)
            env.xdotool("type", "--delay", "20", "   hello typed  ")
            env.xdotool("key", "Return")
            self.click(env, window, TEXT_BUTTON)
            env.wait_until(lambda: any(i["Caption"] == "hello typed" for i in self.items(env)), 15, "the typed item")
            item = next(i for i in self.items(env) if i["Caption"] == "hello typed")
            self.assertEqual(item["ContentType"], 6)  # rich text, as from any rich-text editor
            self.assertIn("hello typed", item["TheContent"])
            self.assertEqual(env.clipboard_get("text/plain").strip("\n"), "hello typed")
            self.assertIn("text/rtf", env.clipboard_get("TARGETS"))
            self.assertEqual(env.stop(app), 0)


if __name__ == "__main__":
    unittest.main()
