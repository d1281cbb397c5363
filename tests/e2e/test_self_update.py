"""The whole self-update of the real program: the site built by the project's own script with a newer,
signed release, served over HTTPS on 127.0.0.1 with a certificate authority of the test's own; the
program finds it at start, downloads, verifies, swaps and runs the new version with the same data. A
release signed with another key is deleted and the old program stays."""

import json
import os
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
BUILD_SITE = ROOT / "scripts" / "build-site.sh"
WEB_SERVER = ROOT / "tests" / "support" / "web_server.py"
MARKER = b"\nHOARDLY-E2E-NEW-RELEASE\n"  # appended to the new set's files; ELF files run as before
PROGRAM_SET = ("hoardly", "hoardlyctl", "libhoardly_webview.so")
UPDATE_LEFTOVERS = ("newversion", "oldversion", "hup", "update-state", "newversion.zip")


def make_key(folder, name):
    """An Ed25519 key pair: the secret key's PEM file and the public key in hex."""
    secret = folder / f"{name}.pem"
    subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", str(secret)], check=True,
                   capture_output=True)
    der = subprocess.run(["openssl", "pkey", "-in", str(secret), "-pubout", "-outform", "DER"], check=True,
                         capture_output=True).stdout
    return secret, der[-32:].hex()


def processes_running(path):
    """PIDs of the processes whose executable is path."""
    pids = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if os.readlink(entry / "exe") == str(path):
                    pids.append(int(entry.name))
            except OSError:
                pass
    return pids


class SelfUpdateTest(unittest.TestCase):
    def setUp(self):
        self.started_pids = []

    def tearDown(self):
        # The new version was started by the updater, not by the test: end it by its PID.
        for pid in self.started_pids:
            try:
                os.kill(pid, 15)
            except OSError:
                pass

    def prepare(self, env, sign_with):
        """Serves a site announcing 9.9.9 whose program set is the built one plus a marker, signed
        with sign_with; the program trusts the key given in HOARDLY_TEST_UPDATE_KEY."""
        work = env.program_dir.parent
        module = Path(os.environ["HOARDLY_BIN"]).parent / "libhoardly_webview.so"
        if module.exists():
            (env.program_dir / module.name).write_bytes(module.read_bytes())
        new = work / "new"
        new.mkdir()
        for name in PROGRAM_SET:
            source = env.program_dir / name
            if source.exists():
                (new / name).write_bytes(source.read_bytes() + MARKER)
        site = work / "site"
        subprocess.run([str(BUILD_SITE), str(site), "--version", "9.9.9", "--sign-key", str(sign_with),
                        "--program", *[str(p) for p in sorted(new.iterdir())]], check=True, capture_output=True)
        self.assertEqual((site / "version.txt").read_text(), "999\n")
        self.assertEqual((site / "linux-x86_64" / "hoardly.zip.sig").stat().st_size, 64)

        server = env.spawn([sys.executable, str(WEB_SERVER), "--out", str(work / "server"), "--root", str(site)],
                           stdout=subprocess.PIPE)
        ports = json.loads(server.stdout.readline())
        server.stdout.close()
        env.env["HOARDLY_TEST_CA_FILE"] = ports["ca"]
        return f"https://127.0.0.1:{ports['https']}/"

    def first_run_with_an_item(self, env, site):
        app = env.start_hoardly()
        env.wait_window()
        env.clipboard_set("kept across the update")
        env.wait_until(lambda: env.hoardlyctl("count").stdout.strip() == "1", 15, "the captured item")
        self.assertEqual(env.stop(app), 0)
        env.hoardlyctl("settings", "set", "General Settings", "CheckVersionStartup", "1")
        env.hoardlyctl("settings", "set", "General Settings", "SiteAddress", site)

    def answer_yes(self, env):
        question = SelfUpdateTest.wait_dialog(env)
        env.activate(question)
        env.xdotool("key", "alt+y")

    @staticmethod
    def wait_dialog(env, timeout=30):
        found = []

        def shown():
            found[:] = [w for w in env.xdotool("search", "--onlyvisible", "--name", "^Hoardly$", check=False).split()
                        if env.window_geometry(w)[2] > 64]
            return bool(found)
        env.wait_until(shown, timeout, "the question or message of the update")
        return found[0]

    def test_a_signed_release_replaces_the_program_set_and_runs_with_the_same_data(self):
        with X11Env() as env:
            secret, public = make_key(env.program_dir.parent, "makers")
            env.env["HOARDLY_TEST_UPDATE_KEY"] = public
            site = self.prepare(env, secret)
            self.first_run_with_an_item(env, site)
            old = {name: (env.program_dir / name).read_bytes() for name in PROGRAM_SET
                   if (env.program_dir / name).exists()}

            app = env.start_hoardly()
            self.answer_yes(env)
            # The old program closes for the update; the updater swaps the set and starts the new one.
            self.assertEqual(app.wait(60), 0)
            hoardly = env.program_dir / "hoardly"
            env.wait_until(lambda: not any((env.program_dir / n).exists() for n in UPDATE_LEFTOVERS), 90,
                           "the updater to finish and the new version to confirm its start")
            for name, content in old.items():
                self.assertEqual((env.program_dir / name).read_bytes(), content + MARKER, name)
            self.assertTrue(os.access(hoardly, os.X_OK))
            running = processes_running(hoardly)
            self.started_pids += running
            self.assertEqual(len(running), 1, "the new version runs from the program folder")
            env.wait_window()
            # The same data, read by the new hoardlyctl.
            self.assertEqual(env.hoardlyctl("count").stdout.strip(), "1")
            items = json.loads(env.hoardlyctl("export", "--json").stdout)
            self.assertIn("kept across the update", json.dumps(items))

    def test_a_release_signed_by_another_key_is_deleted_and_the_old_program_stays(self):
        with X11Env() as env:
            _, trusted = make_key(env.program_dir.parent, "makers")
            stranger, _ = make_key(env.program_dir.parent, "stranger")
            env.env["HOARDLY_TEST_UPDATE_KEY"] = trusted
            site = self.prepare(env, stranger)
            self.first_run_with_an_item(env, site)
            old = {name: (env.program_dir / name).read_bytes() for name in PROGRAM_SET
                   if (env.program_dir / name).exists()}

            app = env.start_hoardly()
            self.answer_yes(env)
            log = env.program_dir.parent / "server" / "requests.log"
            try:
                env.wait_until(lambda: "GET /linux-x86_64/hoardly.zip\n" in log.read_text(), 30, "the download")
            except TimeoutError:
                print(log.read_text() if log.exists() else "no log", file=sys.stderr)
                env.screenshot("/tmp/net-e2e-fail.png")
                raise
            # The refusal is said in a message box; the program keeps running.
            env.wait_until(lambda: not any((env.program_dir / n).exists() for n in UPDATE_LEFTOVERS)
                           and len(SelfUpdateTest.visible_dialogs(env)) > 0, 60, "the refusal")
            self.assertIsNone(app.poll())
            for name, content in old.items():
                self.assertEqual((env.program_dir / name).read_bytes(), content, name)
            self.assertEqual(sorted(p.name for p in env.program_dir.iterdir() if p.name.startswith(".")), [])
            self.assertEqual(env.hoardlyctl("count").stdout.strip(), "1")

    @staticmethod
    def visible_dialogs(env):
        return [w for w in env.xdotool("search", "--onlyvisible", "--name", "^Hoardly$", check=False).split()
                if env.window_geometry(w)[2] > 64]


if __name__ == "__main__":
    unittest.main()
