"""Data folders with the real program: a second program folder's items (made with hoardlyctl, with real
stored copies) are imported through the settings dialog's "Data Folders" tab; the copies and records arrive
in the working folder in use. Then "Check Data" on the "Integrity" tab moves a planted orphan into the
desktop's trash (XDG_DATA_HOME), never deleting it."""

import json
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

DIALOG = "^Settings$"
MESSAGE = "^Hoardly$"


def item(caption, kind, content=None):
    return {"Caption": caption, "TheContent": content if content is not None else caption + "\r\n",
            "ContentType": kind, "Protected": False, "Favorite": False, "TimesUsed": 1, "LastUsedDays": 46000.5}


class DataFoldersTest(unittest.TestCase):
    def keys(self, *keys):
        for key in keys:
            self.env.xdotool("key", "--clearmodifiers", key)
            time.sleep(0.2)

    def items(self):
        return json.loads(self.env.hoardlyctl("export", "--json").stdout)

    def open_settings_on(self, tab_index):
        env = self.env
        env.activate(self.main)
        env.click_widget(self.main, "m_settingsButton")
        dialog = env.wait_window(DIALOG)
        env.activate(dialog)
        time.sleep(0.3)
        self.keys(*["ctrl+Tab"] * tab_index)
        return dialog

    def message_windows(self):
        return [w for w in self.env.find_windows(MESSAGE)]

    def make_source_folder(self, root):
        """Another program folder whose data folder holds two items with stored copies and a text item."""
        source_program = root / "other-program"
        source_program.mkdir()
        shutil.copy2(self.env.program_dir / "hoardlyctl", source_program / "hoardlyctl")
        items_file = root / "other-items.json"
        items_file.write_text(json.dumps([
            item("report.txt", 1, "/home/someone/report.txt\r\n"),
            item("Photos", 2),
            item("plain words", 0),
            item("vanished.txt", 1),  # its stored copy is missing: skipped with a line in the summary
        ]))
        subprocess.run([str(source_program / "hoardlyctl"), "import", str(items_file)], cwd=str(source_program),
                       env=self.env.env, check=True, capture_output=True, timeout=60)
        data = source_program / "data"
        (data / "report.txt").write_bytes(b"the other folder's report")
        (data / "Photos").mkdir()
        (data / "Photos" / "beach.jpg").write_bytes(b"not really a jpeg")
        return data

    def test_import_from_another_folder_then_check_data_moves_an_orphan_to_the_trash(self):
        with X11Env() as env:
            self.env = env
            root = env.program_dir.parent
            home = root / "home"
            (home / "data").mkdir(parents=True)
            # The trash lives on the working folder's file system, in a home of the test's own.
            env.env["HOME"] = str(home)
            env.env["XDG_DATA_HOME"] = str(home / "data")
            env.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + str(root / "no-bus")
            source = self.make_source_folder(root)

            data = env.data_dir
            env.hoardlyctl("import", str(self.write_items(root, [item("report.txt", 1)])))
            (data / "report.txt").write_bytes(b"my own report")  # the name is taken: the copy becomes report1.txt
            env.hoardlyctl("settings", "set", "General Settings", "WorkingFolders",
                           '"%s/","%s/"' % (data, source))

            env.start_hoardly()
            self.main = env.wait_window()

            # "Data Folders": the second entry is the other folder; its menu (the Menu key) sets it as the
            # folder to import from; Tab moves on to "Import Data".
            dialog = self.open_settings_on(2)
            self.keys("Tab", "Down", "Menu")
            time.sleep(0.5)
            self.keys("Down", "Down", "Return")
            self.keys(*["Tab"] * 5, "space")
            env.wait_until(lambda: self.message_windows(), 15, "the question before the import")
            self.keys("Return")  # Yes
            env.wait_until(lambda: (data / "report1.txt").exists(), 30, "the imported copy")
            env.wait_until(lambda: self.message_windows(), 15, "the summary")
            self.keys("Return")
            env.wait_until(lambda: not self.message_windows(), 15, "the summary closed")
            env.activate(dialog)
            self.keys("Escape")  # Cancel does not undo the import
            env.wait_until(lambda: not env.find_windows(DIALOG), 10, "the dialog closed")

            self.assertEqual((data / "report1.txt").read_bytes(), b"the other folder's report")
            self.assertEqual((data / "report.txt").read_bytes(), b"my own report")
            self.assertEqual((data / "Photos" / "beach.jpg").read_bytes(), b"not really a jpeg")
            self.assertEqual((source / "report.txt").read_bytes(), b"the other folder's report")
            imported = {i["Caption"]: i for i in self.items()}
            self.assertEqual(sorted(imported), ["Photos", "plain words", "report.txt", "report1.txt"])
            self.assertEqual(imported["report1.txt"]["TheContent"], "/home/someone/report1.txt\r\n")
            self.assertEqual(imported["Photos"]["ContentType"], 2)

            # "Check Data" on "Integrity" (the last tab): the orphan goes to the trash, the rest stays.
            orphan = data / "planted-orphan.txt"
            orphan.write_bytes(b"someone's own file")
            self.open_settings_on(6)
            self.keys("Tab", "space")
            env.wait_until(lambda: not orphan.exists(), 30, "the orphan moved away")
            trashed = home / "data" / "Trash" / "files" / "planted-orphan.txt"
            env.wait_until(lambda: trashed.exists(), 10, "the orphan in the trash")
            self.assertEqual(trashed.read_bytes(), b"someone's own file")
            self.assertTrue((home / "data" / "Trash" / "info" / "planted-orphan.txt.trashinfo").exists())
            self.assertTrue((data / "report1.txt").exists())
            self.assertTrue((data / "Photos").is_dir())
            self.keys("Escape")

    @staticmethod
    def write_items(root, items):
        path = root / "own-items.json"
        path.write_text(json.dumps(items))
        return path


if __name__ == "__main__":
    unittest.main()
