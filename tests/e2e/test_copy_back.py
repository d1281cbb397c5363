"""Copy back by the real program: items captured from real X11 clients are put back on the clipboard with
Enter or the toolbar button, and every target is read back with xclip, byte for byte."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402
from test_media_capture import png_bytes, png_pixels  # noqa: E402

OWNER = os.environ.get("E2E_CLIPBOARD_OWNER", "")
RED, BLUE = (220, 30, 30), (30, 30, 220)
HTML_BLOCK_HEADER = ("Version:0.9\r\nStartHTML:00000097\r\nEndHTML:{end:08d}\r\n"
                     "StartFragment:00000097\r\nEndFragment:{end:08d}\r\n")


def html_format_block(html):
    """The "HTML Format" block as copy back builds it: the whole HTML is the fragment, offsets of 8 digits."""
    body = html.encode() + b"\r\n"
    end = len(HTML_BLOCK_HEADER.format(end=0).encode()) + len(body)
    return HTML_BLOCK_HEADER.format(end=end).encode() + body


class CopyBackTest(unittest.TestCase):
    def items(self):
        return json.loads(self.env.hoardlyctl("export", "--json").stdout)

    def item(self, caption):
        found = [i for i in self.items() if i["Caption"] == caption]
        return found[0] if found else None

    def wait_item(self, caption, what):
        self.env.wait_until(lambda: self.item(caption) is not None, 15, what)
        return self.item(caption)

    def xclip(self, data, target=None):
        args = ["xclip", "-quiet", "-selection", "clipboard"] + (["-t", target] if target else [])
        proc = self.env.spawn(args, stdin=subprocess.PIPE)
        proc.stdin.write(data if isinstance(data, bytes) else data.encode())
        proc.stdin.close()
        return proc

    def target(self, name):
        """The bytes of one clipboard target, as a pasting program receives them."""
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", name], env=self.env.env,
                                capture_output=True, timeout=10)
        self.assertEqual(result.returncode, 0, f"{name}: {result.stderr!r}")
        return result.stdout

    def targets(self):
        return self.target("TARGETS").decode().split()

    def setUp(self):
        self.list_clicked = False

    def focus_row(self, index):
        """Focuses the item list and moves to its row index (rows in the order the items were stored).
        The list is clicked once only: from then on the window gives the keyboard focus back to it when it is
        activated, also after a question box. Clicking it again soon after would make a double click, and a
        double click copies the item under the pointer back on its own.
        The window is looked up each time, in case the window manager has re-parented or re-stacked it."""
        self.window = self.env.wait_window()
        self.env.activate(self.window)
        if not self.list_clicked:
            # Below the header, inside the list (the "Last copied" box lies left of it).
            self.env.xdotool("mousemove", "--window", self.window, "500", "160", "click", "1")
            self.list_clicked = True
        self.env.xdotool("key", "--clearmodifiers", "Home", *(["Down"] * index))

    def focus_caption(self, text):
        """Finds the item with the keyboard: Ctrl+F, the filter's text replaced by text, then the pause after
        which the filter applies. The list shows the newest item first and a copy back moves an item to the
        top, so the test finds each item by what it says rather than by its row."""
        self.window = self.env.wait_window()
        self.env.activate(self.window)
        self.env.xdotool("key", "--clearmodifiers", "ctrl+f")
        self.env.xdotool("key", "--clearmodifiers", "ctrl+a")
        self.env.xdotool("type", "--clearmodifiers", text)
        time.sleep(0.6)

    def copy_back_caption(self, text):
        """Enter in the filter copies the item it found back."""
        self.focus_caption(text)
        self.env.xdotool("key", "--clearmodifiers", "Return")

    def copy_back_with_enter(self, index):
        self.focus_row(index)
        self.env.xdotool("key", "--clearmodifiers", "Return")

    def click_copy_button(self):
        self.env.click_widget(self.window, "m_copyButton")

    def wait_copied(self, caption, used):
        """Copy back is done when the watcher has seen the write and marked the item used."""
        self.env.wait_until(lambda: self.item(caption)["TimesUsed"] == used, 15, f"{caption} used {used} times")

    def answer_question(self, key):
        box = self.env.wait_window("^Hoardly$")
        self.env.activate(box)
        self.env.xdotool("key", "--clearmodifiers", key)

    def test_each_kind_goes_back_byte_for_byte(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            self.env = env
            env.start_hoardly()
            self.window = env.wait_window()

            self.xclip("Hello copy back\nsecond line \u2713")
            self.wait_item("Hello copy back", "the text item")
            html = "<p>Caf\u00e9 <b>bold</b></p>"
            self.xclip(html, target="text/html")
            self.wait_item("Caf\u00e9 bold", "the HTML item")
            picture = png_bytes(40, 20, lambda x, y: RED if x < 20 else BLUE)
            self.xclip(picture, target="image/png")
            self.wait_item("image1.jpg", "the picture item")
            source = Path(tmp) / "report \u00e9.txt"
            source.write_bytes(b"report bytes\n")
            self.xclip(source.as_uri() + "\r\n", target="text/uri-list")
            self.wait_item(source.name, "the file item")
            # A rich-text editor's copy: plain text and RTF at once, served by the test's own owner.
            rtf = "{\\rtf1\\ansi Rich first\\par Caf\\'e9}"
            owner = env.spawn([OWNER, "text/plain", "Rich first\nCaf\u00e9", "text/rtf", rtf], stdout=subprocess.PIPE)
            self.assertEqual(owner.stdout.readline().strip(), b"ready")
            self.wait_item("Rich first", "the rich-text item")
            count = len(self.items())
            self.assertEqual(count, 5)

            # Text: every plain-text target, exactly as copied (no line end added). Not stored again; used
            # once more.
            self.copy_back_caption("Hello copy back")
            self.wait_copied("Hello copy back", 2)
            expected = "Hello copy back\nsecond line \u2713".encode()
            for name in ("UTF8_STRING", "text/plain", "text/plain;charset=utf-8"):
                self.assertEqual(self.target(name), expected, name)
            self.assertEqual(self.target("STRING"), "Hello copy back\nsecond line ?".encode(),
                             "STRING is Latin-1")

            # HTML: the fragment, its "HTML Format" block and its text.
            self.copy_back_caption("bold")
            self.wait_copied("Caf\u00e9 bold", 2)
            self.assertEqual(self.target("text/html"), html.encode())
            self.assertEqual(self.target("HTML Format"), html_format_block(html))
            self.assertEqual(self.target("UTF8_STRING"), "Caf\u00e9 bold".encode())

            # The picture, asked (GraphicsStore 0): Yes gives the image, No the stored file.
            self.copy_back_caption("image1")
            self.answer_question("y")
            self.wait_copied("image1.jpg", 2)
            self.assertIn("image/png", self.targets())
            pixels = png_pixels(self.target("image/png"))
            self.assertEqual((len(pixels), len(pixels[0])), (20, 40))
            for (x, y), colour in (((5, 10), RED), ((34, 10), BLUE), ((0, 0), RED), ((39, 19), BLUE)):
                self.assertTrue(all(abs(a - b) <= 6 for a, b in zip(pixels[y][x], colour)), (x, y, pixels[y][x]))
            self.copy_back_caption("image1")
            self.answer_question("n")
            self.wait_copied("image1.jpg", 3)
            stored = (env.data_dir / "image1.jpg").as_uri().encode()
            self.assertEqual(self.target("text/uri-list"), stored + b"\r\n")
            self.assertEqual(self.target("x-special/gnome-copied-files"), b"copy\n" + stored)

            # A file, this time with the toolbar button: its stored copy as a file list.
            self.focus_caption("report")
            self.click_copy_button()
            self.wait_copied(source.name, 2)
            stored = (env.data_dir / source.name).as_uri().encode()
            self.assertIn(b"%C3%A9", stored)
            self.assertEqual(self.target("text/uri-list"), stored + b"\r\n")
            self.assertEqual(self.target("x-special/gnome-copied-files"), b"copy\n" + stored)

            # Rich text: the RTF under both names, the caption as its text.
            self.copy_back_caption("Rich first")
            self.wait_copied("Rich first", 2)
            self.assertEqual(self.target("text/rtf"), rtf.encode() + b"\r\n")
            self.assertEqual(self.target("application/rtf"), rtf.encode() + b"\r\n")
            self.assertEqual(self.target("UTF8_STRING"), "Rich first\nCaf\u00e9".encode())

            self.assertEqual(len(self.items()), count, "nothing copied back was stored again")

    def test_imported_texts_go_back_byte_for_byte(self):
        """Texts made with hoardlyctl import (so no capture rule shapes them) are copied back with Enter and
        read with xclip: blanks, tabs and line ends as stored, nothing added."""
        texts = [
            ("blanks and a tab", "  indented\tline "),
            ("no line end", "hello world"),
            ("CR LF", "first\r\nsecond\r\n"),
            ("non-ASCII", "Gr\u00fc\u00dfe \u2713\n\U0001F600"),
        ]
        with X11Env() as env:
            self.env = env
            source = Path(env.program_dir) / "items.json"
            source.write_text(json.dumps([
                {"Caption": content.split("\n")[0].split("\r")[0].strip(), "TheContent": content,
                 "ContentType": 0, "Protected": False,
                 "Favorite": False, "TimesUsed": 1, "LastUsedDays": 46000.5}
                for _, content in texts]))
            env.hoardlyctl("import", str(source))
            self.assertEqual([i["TheContent"] for i in self.items()], [content for _, content in texts],
                             "import keeps the texts as given")
            # Nothing is captured: the rows stay where they are whatever the watcher would make of the copies.
            env.hoardlyctl("settings", "set", "General Settings", "ClipboardAsSource", "0")
            env.start_hoardly()
            self.window = env.wait_window()
            for row, (name, content) in enumerate(texts):
                expected = content.encode()
                self.copy_back_with_enter(row)
                clipboard = lambda: subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=env.env,
                                                   capture_output=True, timeout=10).stdout
                try:
                    env.wait_until(lambda: clipboard() == expected, 15, name)
                except TimeoutError:
                    pass  # the comparison below shows what the clipboard holds
                self.assertEqual(clipboard(), expected, name)

    def test_zipped_file_is_pasted_from_the_unzip_folder(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            self.env = env
            env.hoardlyctl("settings", "set", "General Settings", "ZipFolder", "1")
            env.start_hoardly()
            self.window = env.wait_window()
            source = Path(tmp) / "notes.txt"
            source.write_bytes(b"zipped notes\n")
            self.xclip(source.as_uri() + "\r\n", target="text/uri-list")
            self.wait_item("notes.txt", "the file item")
            self.assertTrue((env.data_dir / "notes.txt-File.zip").is_file())
            self.assertFalse((env.data_dir / "notes.txt").exists())

            self.copy_back_with_enter(0)
            self.wait_copied("notes.txt", 2)
            unzipped = env.settings_dir / "unziptoclip" / "notes.txt"
            self.assertEqual(self.target("text/uri-list"), unzipped.as_uri().encode() + b"\r\n")
            self.assertEqual(self.target("x-special/gnome-copied-files"), b"copy\n" + unzipped.as_uri().encode())
            self.assertEqual(unzipped.read_bytes(), b"zipped notes\n")
            self.assertEqual(len(self.items()), 1)


if __name__ == "__main__":
    unittest.main()
