"""Clipboard capture of text-like contents by the real program: plain text, HTML, rich text, URLs and
e-mail addresses from real X11 clients, with their source window and process, duplicates and secrets."""

import json
import os
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

SOURCE_TITLE = "E2E Source"
OWNER = os.environ.get("E2E_CLIPBOARD_OWNER", "")


class CaptureTextTest(unittest.TestCase):
    def items(self):
        return json.loads(self.env.hoardlyctl("export", "--json").stdout)

    def wait_items(self, count, what):
        self.env.wait_until(lambda: len(self.items()) == count, 15, what)
        return self.items()

    def xclip(self, data, target=None):
        """xclip in the foreground (-quiet), so the clipboard owner's process is xclip itself."""
        args = ["xclip", "-quiet", "-selection", "clipboard"] + (["-t", target] if target else [])
        proc = self.env.spawn(args, stdin=subprocess.PIPE)
        proc.stdin.write(data.encode())
        proc.stdin.close()
        return proc

    def owner(self, *formats):
        """Several formats at once: (mime, text) pairs served by the test's own clipboard owner."""
        args = [OWNER] + [part for pair in formats for part in pair]
        proc = self.env.spawn(args, stdout=subprocess.PIPE)
        self.assertEqual(proc.stdout.readline().strip(), b"ready")
        return proc

    def latest(self, items):
        return max(items, key=lambda item: item["ID"])

    def test_capture_text_kinds_sources_duplicates_and_secrets(self):
        with X11Env() as env:
            self.env = env
            env.start_hoardly()
            env.wait_window()
            # The window in front when the copies happen: its title becomes CopiedFrom.
            env.spawn(["xmessage", "-title", SOURCE_TITLE, "source window"])
            source = env.wait_window("^" + SOURCE_TITLE + "$")
            env.activate(source)

            self.xclip("  Hello e2e\nsecond line\n")
            self.wait_items(1, "the text item")
            # The item is stored first and marked used right after: wait for the use.
            env.wait_until(lambda: self.items()[0]["TimesUsed"] == 1, 15, "the first use")
            text = self.items()[0]
            self.assertEqual(text["ContentType"], 0)
            self.assertEqual(text["Caption"], "Hello e2e")
            self.assertEqual(text["TheContent"], "  Hello e2e\nsecond line\n", "kept exactly as copied")
            self.assertEqual(text["ApplicationName"], "xclip")
            self.assertEqual(text["CopiedFrom"], SOURCE_TITLE)
            self.assertEqual(text["TimesUsed"], 1)

            # The same text again is not stored twice: it is used once more.
            self.xclip("  Hello e2e\nsecond line\n")
            env.wait_until(lambda: self.items()[0]["TimesUsed"] == 2, 15, "the second use")
            self.assertEqual(len(self.items()), 1)

            # Blanks at either end and tabs are part of what was copied (an indented line, a command's
            # final blank).
            self.xclip("  indented\tline ")
            indented = self.latest(self.wait_items(2, "the indented line"))
            self.assertEqual((indented["TheContent"], indented["Caption"]), ("  indented\tline ", "indented\tline"))
            self.xclip("indented\tline")
            self.wait_items(3, "the same words without the blanks, another text")

            self.xclip("https://example.org/page")
            url = self.latest(self.wait_items(4, "the URL item"))
            self.assertEqual((url["ContentType"], url["Caption"]), (4, "https://example.org/page"))

            self.xclip("Ann Example <ann@example.org>")
            mail = self.latest(self.wait_items(5, "the e-mail item"))
            self.assertEqual((mail["ContentType"], mail["TheContent"]), (4, "Ann Example <ann@example.org>"))

            # HTML alone (HTMLStore 0): one HTML item holding the HTML Format block.
            self.xclip("<p>Caf\u00e9 <b>bold</b></p>\n<p>more</p>", target="text/html")
            html = self.latest(self.wait_items(6, "the HTML item"))
            self.assertEqual(html["ContentType"], 5)
            self.assertEqual(html["Caption"], "Caf\u00e9 bold")
            self.assertEqual(html["CopiedFrom"], SOURCE_TITLE, "no source page: the window in front")
            content = html["TheContent"]
            self.assertTrue(content.startswith("Version:0.9\r\nStartHTML:0000000105\r\n"), content)
            block = content.encode("utf-8")
            end_html = int(content.split("EndHTML:")[1][:10])
            start_fragment = int(content.split("StartFragment:")[1][:10])
            end_fragment = int(content.split("EndFragment:")[1][:10])
            self.assertEqual(end_html, len(block))
            self.assertEqual(block[start_fragment:end_fragment].decode(),
                             "<p>Caf\u00e9 <b>bold</b></p>\r\n<p>more</p>")

            # A browser's copy names its page.
            self.owner(("text/html", "<i>quoted</i> words"), ("text/x-moz-url-priv", "https://example.org/source"))
            page = self.latest(self.wait_items(7, "the HTML item with its page"))
            self.assertEqual((page["ContentType"], page["CopiedFrom"]), (5, "https://example.org/source"))
            self.assertIn("\r\nSourceURL:https://example.org/source\r\n", page["TheContent"])

            # A rich-text editor's copy: one rich-text item captioned by the text's first line.
            rtf = "{\\rtf1\\ansi First line\\par Second}"
            self.owner(("text/plain", "First line\nSecond"), ("text/rtf", rtf))
            rich = self.latest(self.wait_items(8, "the rich-text item"))
            self.assertEqual((rich["ContentType"], rich["Caption"]), (6, "First line"))
            self.assertEqual(rich["TheContent"], rtf + "\r\n")

            # A password manager's secret is never stored; the next ordinary copy still is.
            self.owner(("text/plain", "hunter2-secret"), ("x-kde-passwordManagerHint", "secret"))
            time.sleep(1.5)
            self.xclip("after the secret")
            items = self.wait_items(9, "the copy after the secret")
            self.assertNotIn("hunter2-secret", json.dumps(items))
            self.assertEqual(self.latest(items)["Caption"], "after the secret")


if __name__ == "__main__":
    unittest.main()
