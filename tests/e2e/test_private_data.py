"""The data folder is the user's alone whatever the umask, and storing a folder again never writes through
a link that its first copy held."""

import json
import os
import stat
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402


def loose_paths(folder):
    """Every path at or below folder that others may read, write or enter (links do not count)."""
    loose = []
    for path in [folder, *folder.rglob("*")]:
        st = path.lstat()
        if not stat.S_ISLNK(st.st_mode) and st.st_mode & 0o077:
            loose.append("%s %o" % (path.relative_to(folder.parent), st.st_mode & 0o777))
    return loose


class PrivateDataTest(unittest.TestCase):
    def captions(self, env):
        return [item["Caption"] for item in json.loads(env.hoardlyctl("export", "--json").stdout)]

    def start(self, env):
        app = env.spawn([str(env.hoardly_path)], cwd=str(env.program_dir), preexec_fn=lambda: os.umask(0o022))
        env.wait_window()
        return app

    def copy_and_wait(self, env, data, caption, target=None, n=0):
        env.clipboard_set(data, target=target)
        # The next change is handled only after this one: a text marker shows it was.
        env.clipboard_set("marker %d" % n)
        env.wait_until(lambda: caption in self.captions(env) and "marker %d" % n in self.captions(env), 20, caption)

    def test_everything_under_data_is_owner_only_under_umask_022(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            src = Path(tmp)
            (src / "report.txt").write_text("report\n")
            (src / "Photos" / "2026").mkdir(parents=True)
            (src / "Photos" / "2026" / "a.txt").write_text("a\n")
            # A data folder left open to others by an older version is closed at start.
            env.settings_dir.mkdir(parents=True, mode=0o755)
            os.chmod(env.data_dir, 0o755)
            app = self.start(env)
            self.copy_and_wait(env, "a private text", "a private text", n=1)
            self.copy_and_wait(env, (src / "report.txt").as_uri() + "\r\n", "report.txt", "text/uri-list", n=2)
            self.copy_and_wait(env, (src / "Photos").as_uri() + "\r\n", "Photos", "text/uri-list", n=3)
            self.assertIsNone(app.poll())
            self.assertTrue((env.data_dir / "report.txt").is_file())
            self.assertEqual(loose_paths(env.data_dir), [])

    def test_storing_a_folder_again_never_writes_through_a_link_of_its_first_copy(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            home = Path(tmp) / "home"
            home.mkdir()
            victim = home / "victim.txt"
            victim.write_text("the user's own file\n")
            project = Path(tmp) / "src" / "Project"
            project.mkdir(parents=True)
            (project / "readme.txt").write_text("readme\n")
            (project / "cfg").symlink_to(victim)
            app = self.start(env)
            uri = project.as_uri() + "\r\n"
            self.copy_and_wait(env, uri, "Project", "text/uri-list", n=1)
            self.assertTrue((env.data_dir / "Project" / "cfg").is_symlink())

            (project / "cfg").unlink()
            (project / "cfg").write_text("new settings\n")
            self.copy_and_wait(env, uri, "Project", "text/uri-list", n=2)
            self.assertIsNone(app.poll())
            self.assertEqual(victim.read_text(), "the user's own file\n")
            stored = env.data_dir / "Project" / "cfg"
            self.assertFalse(stored.is_symlink())
            self.assertEqual(stored.read_text(), "new settings\n")
            self.assertEqual(self.captions(env).count("Project"), 1)


if __name__ == "__main__":
    unittest.main()
