"""Languages from the web site, in the real program: the site built by the project's own script from the
repository's translations folder, served over HTTPS on 127.0.0.1 with a certificate authority of the
test's own. The settings dialog's "Translations" tab gets the list and downloads both languages; the
status bar's chooser then offers them, and choosing one translates the next window that opens."""

import json
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
BUILD_SITE = ROOT / "scripts" / "build-site.sh"
WEB_SERVER = ROOT / "tests" / "support" / "web_server.py"
SETTINGS = "^Settings$"


class TranslationsDownloadTest(unittest.TestCase):
    def keys(self, *keys):
        for key in keys:
            self.env.xdotool("key", "--clearmodifiers", key)
            time.sleep(0.2)

    def requested(self, line):
        log = self.work / "server" / "requests.log"
        return log.exists() and line in log.read_text().splitlines()

    def test_the_tab_downloads_both_languages_and_the_chooser_applies_one(self):
        with X11Env() as env:
            self.env = env
            self.work = env.program_dir.parent
            env.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + str(env.program_dir / "no-bus")
            site = self.work / "site"
            subprocess.run([str(BUILD_SITE), str(site)], check=True, capture_output=True)
            offered = (site / "translations" / "translations.txt").read_text().split()
            self.assertEqual(sorted(offered), ["French", "German"])
            server = env.spawn([sys.executable, str(WEB_SERVER), "--out", str(self.work / "server"), "--root", str(site)],
                               stdout=subprocess.PIPE)
            ports = json.loads(server.stdout.readline())
            server.stdout.close()
            env.env["HOARDLY_TEST_CA_FILE"] = ports["ca"]
            env.hoardlyctl("settings", "set", "General Settings", "SiteAddress", f"https://127.0.0.1:{ports['https']}/")

            env.start_hoardly()
            main = env.wait_window()
            env.activate(main)
            env.click_widget(main, "m_settingsButton")
            dialog = env.wait_window(SETTINGS)
            env.activate(dialog)
            # From the tab row to "Translations", into its list, on to "Get List".
            self.keys(*["ctrl+Tab"] * 3, "Tab", "Tab", "space")
            env.wait_until(lambda: self.requested("GET /translations/translations.txt"), 20, "the list's request")
            time.sleep(1)
            # The list has the focus once it arrived: every language selected, on to "Download".
            self.keys("ctrl+a", "Tab", "Tab", "space")
            stored = [env.settings_dir / "German.clf", env.settings_dir / "French.clf"]
            try:
                env.wait_until(lambda: all(p.exists() for p in stored), 30, "both language files")
            except TimeoutError:
                log = self.work / "server" / "requests.log"
                print(log.read_text() if log.exists() else "no requests", file=sys.stderr)
                env.screenshot("/tmp/lang-e2e-download.png")
                raise
            for path in stored:
                self.assertEqual(path.read_bytes(), (ROOT / "translations" / path.name).read_bytes(), path.name)
                self.assertEqual(path.stat().st_mode & 0o777, 0o600, path.name)
            self.assertEqual(sorted(p.name for p in env.settings_dir.iterdir() if p.name.startswith(".")), [])
            self.keys("Escape")
            env.wait_until(lambda: not env.find_windows(SETTINGS), 10, "the dialog closed")

            # The chooser lists the new files when it opens; typing picks an entry.
            env.activate(main)
            env.click_widget(main, "m_languageChooser")
            time.sleep(0.5)
            self.keys("G", "Return")
            env.wait_until(lambda: env.hoardlyctl("settings", "get", "General Settings", "Language").stdout.strip()
                           == "German", 10, "the chosen language saved")
            # A window made now speaks the chosen language.
            env.activate(main)
            env.click_widget(main, "m_settingsButton")
            env.wait_window("^Einstellungen$")


if __name__ == "__main__":
    unittest.main()
