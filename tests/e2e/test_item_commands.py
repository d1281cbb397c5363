"""Item commands in the real program: the Delete key deletes a selection but keeps its protected item and
deletes the stored copies of the others; Save Item As writes a text item and a file item through the save
dialog, and the written files are compared byte for byte."""

import json
import os
import stat
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

# Inside the item list, below its header (the "Last copied" box lies left of it).
LIST_X, FIRST_ROW_Y = 500, 160


def item(caption, content=None, kind=0, protected=False, days=46000.5):
    return {"Caption": caption, "TheContent": content if content is not None else caption + "\r\n",
            "ContentType": kind, "Protected": protected, "Favorite": False, "TimesUsed": 1, "LastUsedDays": days}


class ItemCommandsTest(unittest.TestCase):
    def items(self):
        return json.loads(self.env.hoardlyctl("export", "--json").stdout)

    def captions(self):
        return [i["Caption"] for i in self.items()]

    def start_with(self, items, files=()):
        source = Path(self.env.program_dir) / "items.json"
        source.write_text(json.dumps(items))
        self.env.hoardlyctl("import", str(source))
        for name, data in files:
            (Path(self.env.data_dir) / name).write_bytes(data)
        self.env.start_hoardly()
        self.window = self.env.wait_window()
        self.env.activate(self.window)
        self.env.xdotool("mousemove", "--window", self.window, str(LIST_X), str(FIRST_ROW_Y), "click", "1")
        time.sleep(0.3)

    def key(self, *keys):
        self.env.xdotool("key", "--clearmodifiers", *keys)

    def answer_question(self, key):
        box = self.env.wait_window("^Hoardly$")
        self.env.activate(box)
        self.key(key)

    def test_delete_three_items_one_of_them_protected(self):
        with X11Env() as env:
            self.env = env
            self.start_with([item("stays"), item("notes.txt", "/tmp/notes.txt", kind=1), item("guarded", protected=True),
                             item("goes"), item("last")],
                            files=[("notes.txt", b"stored copy\n")])
            self.assertTrue((Path(env.data_dir) / "notes.txt").exists())
            # Rows 1 to 3: the file item, the protected one and "goes".
            self.key("Home", "Down", "shift+Down", "shift+Down")
            self.key("Delete")
            self.answer_question("Return")  # Yes is the default answer
            env.wait_until(lambda: len(self.items()) == 3, 15, "the deletion")
            self.assertEqual(self.captions(), ["stays", "guarded", "last"])
            self.assertTrue(self.items()[1]["Protected"])
            self.assertFalse((Path(env.data_dir) / "notes.txt").exists(), "the stored copy went with its item")

            # Deleting the protected item alone leaves it where it is.
            self.env.activate(self.window)
            self.key("Home", "Down", "Delete")
            self.answer_question("Return")
            time.sleep(1)
            self.assertEqual(self.captions(), ["stays", "guarded", "last"])

    def save_focused_item_as(self, target):
        self.env.activate(self.window)
        self.env.click_widget(self.window, "m_saveAsButton")
        dialog = self.env.wait_window("Save|save")
        self.env.activate(dialog)
        time.sleep(0.5)
        # The file name box has the focus with the proposed name selected: a full path replaces it.
        self.key("ctrl+a")
        self.env.xdotool("type", "--delay", "20", str(target))
        self.key("Return")
        self.env.wait_until(lambda: Path(target).exists(), 15, f"{target} written")
        time.sleep(0.3)

    def test_save_a_text_item_and_a_file_item(self):
        with X11Env() as env:
            self.env = env
            stored = bytes(range(256)) * 4
            self.start_with([item("Grüße aus Köln", "Grüße aus Köln\r\nzweite Zeile \u2713\r\n"),
                             item("photo.bin", "/tmp/photo.bin", kind=1)],
                            files=[("photo.bin", stored)])
            out = Path(env.program_dir) / "out"
            out.mkdir()
            self.key("Home")
            self.save_focused_item_as(out / "text.txt")
            self.assertEqual((out / "text.txt").read_bytes(), "Grüße aus Köln\r\nzweite Zeile \u2713\r\n".encode())

            self.env.activate(self.window)
            self.key("Down")
            self.save_focused_item_as(out / "copy.bin")
            self.assertEqual((out / "copy.bin").read_bytes(), stored)
            # The stored copy is untouched.
            self.assertEqual((Path(env.data_dir) / "photo.bin").read_bytes(), stored)

    def fake_programs(self, names):
        """Programs first on the PATH that only log their arguments (one JSON list per call)."""
        folder = Path(self.env.program_dir) / "fakebin"
        folder.mkdir()
        log = Path(self.env.program_dir) / "launched.log"
        for name in names:
            script = folder / name
            script.write_text("#!/usr/bin/env python3\nimport json, os, sys\n"
                              f"with open({str(log)!r}, 'a') as f:\n"
                              "    f.write(json.dumps([os.path.basename(sys.argv[0])] + sys.argv[1:]) + '\\n')\n"
                              )
            script.chmod(script.stat().st_mode | stat.S_IXUSR)
        self.env.env["PATH"] = str(folder) + os.pathsep + self.env.env.get("PATH", os.environ.get("PATH", ""))
        return log

    def launched(self, log):
        if not log.exists():
            return []
        return [json.loads(line) for line in log.read_text().splitlines() if json.loads(line)[0] != "xdg-mime"]

    def main_window(self):
        """The main window, looked up each time: the first web page preview makes its native window anew,
        and for a moment there is none."""
        for _ in range(40):
            found = self.env.find_windows()
            if found:
                return found[0]
            time.sleep(0.25)
        return self.env.wait_window()

    def click_edit_open(self):
        self.window = self.main_window()
        self.env.activate(self.window)
        self.env.click_widget(self.window, "m_editOpenButton")

    def test_open_outside_and_edit_in_place(self):
        with X11Env() as env:
            self.env = env
            log = self.fake_programs(["xdg-open", "xdg-mime", "gedit"])
            data = Path(env.data_dir)
            self.start_with([item("paper.pdf", "/tmp/paper.pdf", kind=1), item("notes.zzq", "/tmp/notes.zzq", kind=1),
                             item("https://example.com/a b", kind=4), item("john@example.com", kind=4),
                             item("first line", "first line\r\nsecond\r\n")],
                            files=[("paper.pdf", b"%PDF-1.4\x00\x01binary"), ("notes.zzq", b"plain notes\n")])
            expected = [["xdg-open", str(data / "paper.pdf")], ["gedit", str(data / "notes.zzq")],
                        ["xdg-open", "https://example.com/a b"], ["xdg-open", "mailto:john@example.com"]]
            # The URL's preview makes the web view first, which takes the window away for a moment.
            self.key("Home", "Down", "Down")
            time.sleep(3)
            for row in range(4):
                self.env.activate(self.main_window())
                self.key("Home", *(["Down"] * row))
                time.sleep(0.5)
                self.click_edit_open()
                env.wait_until(lambda: len(self.launched(log)) == row + 1, 15, f"row {row} opened")
            self.assertEqual(self.launched(log), expected)

            # The text item: edited in the preview, saved by the second press.
            self.env.activate(self.main_window())
            self.key("Home", *(["Down"] * 4))
            self.click_edit_open()
            time.sleep(0.5)
            self.key("ctrl+a")
            self.env.xdotool("type", "--delay", "20", "  edited text ")
            self.click_edit_open()
            env.wait_until(lambda: self.items()[4]["Caption"] == "edited text", 15, "the edit saved")
            self.assertEqual(self.items()[4]["TheContent"], "edited text\r\n")


if __name__ == "__main__":
    unittest.main()
