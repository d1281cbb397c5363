"""Mailing an item's address from the preview, with the real program and a real SMTP server on
127.0.0.1: an e-mail address is copied, its preview is the composer, the subject and the message are
typed, a file is attached through the file dialog, "Send" is clicked, and the server receives the mail
with the attachment byte for byte."""

import hashlib
import json
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402
import test_copy_back  # noqa: E402  (its helpers; importing the class itself would run its tests here)

SERVER = Path(__file__).resolve().parent.parent / "support" / "mail_server.py"
PYTHON = "/usr/bin/python3" if Path("/usr/bin/python3").exists() else sys.executable
USER, PASSWORD = "me@example.org", "e2e-pa55"


class MailServer:
    def __init__(self, folder):
        self.out = Path(folder) / "server"
        self.proc = subprocess.Popen([PYTHON, str(SERVER), "--mode", "plain", "--user", USER, "--password", PASSWORD,
                                      "--out", str(self.out)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("PORT "):
            raise RuntimeError("the mail server did not start")
        self.port = int(line.split()[1])

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()

    def message(self):
        path = self.out / "message-1.json"
        return json.loads(path.read_text()) if path.exists() else None


class EmailComposerTest(unittest.TestCase):
    _helpers = test_copy_back.CopyBackTest
    items, item, wait_item, xclip = _helpers.items, _helpers.item, _helpers.wait_item, _helpers.xclip

    def type_into(self, window, widget, text):
        self.env.click_widget(window, widget)
        self.env.xdotool("type", "--clearmodifiers", "--delay", "20", text)

    def test_mail_with_attachment_reaches_the_server(self):
        with tempfile.TemporaryDirectory() as folder:
            server = MailServer(folder)
            try:
                attachment = Path(folder) / "report.bin"
                data = bytes((i * 7 + i // 256) & 0xFF for i in range(300000))
                attachment.write_bytes(data)
                with X11Env() as env:
                    self.env = env
                    for key, value in (("Name", "E2E Sender"), ("Email", USER), ("Pass", PASSWORD),
                                       ("Server", "127.0.0.1"), ("Port", str(server.port)), ("SSL", "0")):
                        env.hoardlyctl("settings", "set", "Email", key, value)
                    env.start_hoardly()
                    window = env.wait_window()
                    self.xclip("ann@example.org")
                    self.wait_item("ann@example.org", "the e-mail item")
                    # The new item is focused: its preview is the composer, Send enabled.
                    env.widget_center("m_sendButton", timeout=20)
                    self.type_into(window, "m_subjectEdit", "Quarterly report")
                    self.type_into(window, "m_messageEdit", "Hello Ann, the report is attached.")
                    env.click_widget(window, "m_attachmentButton")
                    dialog = env.wait_window(name="Attach", timeout=20)
                    env.xdotool("windowactivate", "--sync", dialog, check=False)
                    time.sleep(0.5)
                    env.xdotool("key", "--clearmodifiers", "ctrl+a")
                    env.xdotool("type", "--clearmodifiers", "--delay", "10", str(attachment))
                    env.xdotool("key", "--clearmodifiers", "Return")
                    env.wait_until(lambda: not env.find_windows(name="^Attach$"), 20, "the file dialog closed")
                    time.sleep(0.5)
                    env.click_widget(window, "m_sendButton")
                    env.wait_until(lambda: server.message() is not None, 60, "the mail at the server")
                    message = server.message()
                    self.assertEqual(message["rcpt_tos"], ["ann@example.org"])
                    self.assertEqual(message["mail_from"], USER)
                    self.assertEqual(message["content_type"], "multipart/mixed")
                    self.assertEqual(message["headers"]["Subject"], "Quarterly report")
                    self.assertEqual(message["headers"]["From"], "E2E Sender <me@example.org>")
                    text, file = message["parts"]
                    self.assertEqual(text["text"].lstrip("\ufeff").rstrip("\r\n"), "Hello Ann, the report is attached.")
                    self.assertEqual(file["filename"], "report.bin")
                    self.assertEqual(file["size"], len(data))
                    self.assertEqual(file["sha256"], hashlib.sha256(data).hexdigest())
            finally:
                server.stop()


if __name__ == "__main__":
    unittest.main()
