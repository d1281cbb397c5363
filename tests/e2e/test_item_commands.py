"""Item commands in the real program: the Delete key deletes a selection but keeps its protected item and
deletes the stored copies of the others; Save Item As writes a text item and a file item through the save
dialog, and the written files are compared byte for byte."""

import json
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

# Toolbar: 8 pixels of margin, buttons 31 wide with 6 pixels between them, and 8 more before Open/Edit.
BUTTON_Y = 20
DELETE_X, COPY_X = 8 + 15, 8 + 31 + 6 + 15
SAVE_AS_X = 8 + 2 * (31 + 6) + 8 + 6 + 31 + 6 + 15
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
        self.env.xdotool("mousemove", "--window", self.window, str(SAVE_AS_X), str(BUTTON_Y), "click", "1")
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


if __name__ == "__main__":
    unittest.main()
