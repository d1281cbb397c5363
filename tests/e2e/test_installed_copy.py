"""`cmake --install` into a temporary prefix: the program, hoardlyctl, the web view module, the desktop entry,
the icons and the metadata land in their usual places and pass the desktop's validators; the installed
program keeps its data in the user's data home, readable by the user alone, and captures there."""

import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def png_size(path):
    header = path.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


def loose_paths(folder):
    """Every path at or below folder that others may read, write or enter (links do not count)."""
    return ["%s %o" % (p, p.lstat().st_mode & 0o777) for p in [folder, *folder.rglob("*")]
            if not stat.S_ISLNK(p.lstat().st_mode) and p.lstat().st_mode & 0o077]


class InstalledCopyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="hoardly-install-"))
        cls.prefix = cls.tmp / "usr"
        subprocess.run(["cmake", "--install", os.environ["HOARDLY_BUILD_TREE"], "--prefix", str(cls.prefix)],
                       check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def installed(self, relative):
        path = self.prefix / relative
        self.assertTrue(path.is_file(), relative)
        return path

    def test_files_in_their_usual_places(self):
        for name in ("hoardly", "hoardlyctl"):
            self.assertTrue(os.access(self.installed("bin/" + name), os.X_OK), name)
        modules = list(self.prefix.glob("lib*/**/hoardly/modules/libhoardly_webview.so"))
        self.assertEqual(len(modules), 1, modules)
        self.installed("share/applications/hoardly.desktop")
        self.installed("share/metainfo/hoardly.metainfo.xml")
        svg = self.installed("share/icons/hicolor/scalable/apps/hoardly.svg")
        self.assertIn(b"<svg", svg.read_bytes())
        for size in ICON_SIZES:
            png = self.installed("share/icons/hicolor/%dx%d/apps/hoardly.png" % (size, size))
            self.assertEqual(png_size(png), (size, size))
        for page in ("hoardly.1.gz", "hoardlyctl.1.gz"):
            self.installed("share/man/man1/" + page)
        self.installed("share/doc/hoardly/screenshot.png")

        entry = self.installed("share/applications/hoardly.desktop").read_text()
        self.assertIn("\nCategories=Qt;Utility;\n", entry)
        self.assertRegex(entry, r"\nKeywords=[^\n]*clipboard")
        metainfo = self.installed("share/metainfo/hoardly.metainfo.xml").read_text()
        self.assertIn("<description>", metainfo)
        self.assertIn("screenshot.png</image>", metainfo)

    def test_desktop_entry_and_metadata_pass_the_validators(self):
        entry = self.installed("share/applications/hoardly.desktop")
        result = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.strip(), "", "desktop-file-validate warns")
        metainfo = self.installed("share/metainfo/hoardly.metainfo.xml")
        result = subprocess.run(["appstream-util", "validate-relax", "--nonet", str(metainfo)],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_installed_program_keeps_its_data_in_the_data_home_for_the_user_alone(self):
        home = self.tmp / "home"
        home.mkdir(exist_ok=True)
        with X11Env() as env:
            env.env["HOME"] = str(home)
            env.env.pop("XDG_DATA_HOME", None)
            env.env.pop("XDG_CONFIG_HOME", None)
            ctl = [str(self.prefix / "bin" / "hoardlyctl")]
            data = home / ".local" / "share" / "hoardly" / "data"
            folder = subprocess.run(ctl + ["folder"], env=env.env, capture_output=True, text=True, check=True)
            self.assertEqual(folder.stdout.strip(), str(data) + "/")

            app = env.spawn([str(self.prefix / "bin" / "hoardly")], cwd=str(home),
                            preexec_fn=lambda: os.umask(0o022))
            env.wait_window()
            env.clipboard_set("kept by the installed copy")

            def captured():
                out = subprocess.run(ctl + ["export", "--json"], env=env.env, capture_output=True, text=True)
                return "kept by the installed copy" in out.stdout
            env.wait_until(captured, 20, "the capture")
            self.assertIsNone(app.poll())
            self.assertTrue((data / "HoardlySettings").is_dir())
            self.assertEqual(loose_paths(data), [])
            # Nothing was written beside the installed program.
            self.assertFalse((self.prefix / "bin" / "data").exists())


if __name__ == "__main__":
    unittest.main()
