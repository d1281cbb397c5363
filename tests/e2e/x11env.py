"""A private X display for end-to-end tests, with the real binaries in a fresh program folder.

    from x11env import X11Env

    with X11Env(tray=True) as env:          # Xvfb + openbox (+ trayer when tray=True)
        app = env.start_hoardly()            # the copied binary; its data/ folder lies beside it
        win = env.wait_window()              # X window id of the main window
        env.clipboard_set("hello")
        print(env.hoardlyctl("count").stdout)
        env.screenshot("/tmp/shot.png")
    # every process started here is ended by PID, the temporary folders are removed

Attributes: display (":N"), env (environment for child processes, DISPLAY set), program_dir (Path of
the temporary program folder holding "hoardly" and "hoardlyctl"), data_dir, settings_dir.
Binaries come from the environment variables HOARDLY_BIN and HOARDLYCTL_BIN (CTest sets both).
Only the Python standard library is used.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

SCREEN = "1280x1024x24"
MAIN_WINDOW = "^Hoardly [0-9]"  # the main window's title; the tray icon's window is called just "Hoardly"


class X11Env:
    def __init__(self, window_manager=True, tray=False, screen=SCREEN):
        self.window_manager = window_manager
        self.tray = tray
        self.screen = screen
        self.display = None
        self.env = None
        self.program_dir = None
        self._tmp = None
        self._procs = []  # every process started here, ended in reverse order on exit

    # --- set-up and tear-down

    def __enter__(self):
        try:
            self._tmp = Path(tempfile.mkdtemp(prefix="hoardly-e2e-"))
            self._start_xvfb()
            if self.window_manager:
                self._start_window_manager()
            if self.tray:
                self._spawn(["trayer", "--edge", "bottom", "--align", "right", "--SetDockType", "true",
                             "--transparent", "false", "--height", "24"])
                self._wait_for(self.tray_available, 30, "trayer")
            self._install_binaries()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for proc in reversed(self._procs):
            self._end(proc)
        self._procs.clear()
        if self._tmp is not None:
            shutil.rmtree(self._tmp, ignore_errors=True)
            self._tmp = None
        return False

    def _start_window_manager(self, attempts=3):
        """Starts openbox; on a loaded machine it now and then never claims the screen, so it gets
        another start rather than failing the test."""
        for attempt in range(attempts):
            proc = self._spawn(["openbox", "--sm-disable"])
            try:
                self._wait_for(lambda: self._has_root_property("_NET_SUPPORTING_WM_CHECK"), 20, "openbox")
                return
            except TimeoutError:
                self._end(proc)
                self._procs.remove(proc)
                if attempt == attempts - 1:
                    raise

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self._procs.append(proc)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:  # Xvfb writes the number once it accepts connections
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode()
        self.env = dict(os.environ, DISPLAY=self.display)
        # The program writes where its named widgets are (widget_center).
        self.env["HOARDLY_WIDGET_MAP"] = str(self._tmp / "widgets.json")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def _install_binaries(self):
        self.program_dir = self._tmp / "program"
        self.program_dir.mkdir()
        for var, name in (("HOARDLY_BIN", "hoardly"), ("HOARDLYCTL_BIN", "hoardlyctl")):
            source = os.environ.get(var)
            if source and Path(source).is_file():
                shutil.copy2(source, self.program_dir / name)

    # --- paths

    @property
    def hoardly_path(self):
        return self.program_dir / "hoardly"

    @property
    def data_dir(self):
        return self.program_dir / "data"

    @property
    def settings_dir(self):
        return self.data_dir / "HoardlySettings"

    # --- processes

    def _spawn(self, args, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(args, env=kwargs.pop("env", self.env), **kwargs)
        self._procs.append(proc)
        return proc

    @staticmethod
    def _end(proc, timeout=10):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def spawn(self, args, **kwargs):
        """Starts any X client on this display; it is ended on exit. Returns its Popen."""
        return self._spawn(list(args), **kwargs)

    def start_hoardly(self, executable=None, stderr=None):
        """Starts the program (default: the copied "hoardly"); returns its Popen. Ended on exit."""
        return self._spawn([str(executable or self.hoardly_path)], cwd=str(self.program_dir),
                           stderr=stderr or subprocess.DEVNULL)

    def stop(self, proc, timeout=10):
        """Asks a process started here to end (SIGTERM) and waits; returns its exit code."""
        self._end(proc, timeout)
        return proc.returncode

    def hoardlyctl(self, *args, check=True, timeout=60):
        """Runs the copied hoardlyctl with the program folder as its current folder."""
        return subprocess.run([str(self.program_dir / "hoardlyctl"), *args], env=self.env, cwd=str(self.program_dir),
                              capture_output=True, text=True, check=check, timeout=timeout)

    # --- X11 clients

    def run(self, *args, check=True, timeout=30, input=None):
        """Runs an X client on this display and returns its stdout."""
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=input is None or
                                isinstance(input, str), check=check, timeout=timeout, input=input)
        return result.stdout

    def xdotool(self, *args, check=True, timeout=30):
        return self.run("xdotool", *args, check=check, timeout=timeout)

    def wait_window(self, name=MAIN_WINDOW, timeout=20):
        """Waits for a visible window whose title matches the regular expression; returns its id."""
        out = self.xdotool("search", "--sync", "--onlyvisible", "--name", name, timeout=timeout)
        return out.split()[0]

    def find_windows(self, name=MAIN_WINDOW):
        return self.xdotool("search", "--onlyvisible", "--name", name, check=False).split()

    def widget_center(self, name, timeout=10):
        """(x, y) of the middle of the main window's widget named name, relative to the window, as the
        running program last wrote it (HOARDLY_WIDGET_MAP)."""
        path = Path(self.env["HOARDLY_WIDGET_MAP"])
        deadline = time.monotonic() + timeout
        while True:
            try:
                x, y, width, height = json.loads(path.read_text())[name]
                return x + width // 2, y + height // 2
            except (OSError, ValueError, KeyError):
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)

    def click_widget(self, window, name):
        """Clicks the middle of a named widget of the main window."""
        x, y = self.widget_center(name)
        self.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

    def window_geometry(self, window):
        """(x, y, width, height) of a window's client area, x and y on the screen (decorations excluded)."""
        out = self.run("xwininfo", "-id", window)
        values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
        return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def close_window(self, window):
        """Closes a window the way its title bar's close button does (openbox's Alt+F4)."""
        self.activate(window)
        self.xdotool("key", "--clearmodifiers", "alt+F4")

    def clipboard_set(self, data, target=None):
        """Puts text (or bytes with a MIME target) on the CLIPBOARD; xclip keeps serving it until exit."""
        args = ["xclip", "-selection", "clipboard", "-loops", "0"]
        if target:
            args += ["-t", target]
        proc = self._spawn(args, stdin=subprocess.PIPE)
        proc.stdin.write(data.encode() if isinstance(data, str) else data)
        proc.stdin.close()
        time.sleep(0.2)
        return proc

    def clipboard_get(self, target=None):
        args = ["xclip", "-selection", "clipboard", "-o"]
        if target:
            args += ["-t", target]
        return self.run(*args, check=False)

    def screenshot(self, path):
        """Saves the whole screen as a PNG."""
        self.run("import", "-window", "root", str(path))
        return Path(path)

    # --- the tray and waiting

    def tray_available(self):
        """True while a system tray (trayer) owns the tray selection of screen 0."""
        return self._selection_owned("_NET_SYSTEM_TRAY_S0")

    def _selection_owned(self, selection):
        # xclip reads a selection from its owner; an unowned one fails at once.
        result = subprocess.run(["xclip", "-selection", selection, "-o", "-t", "TARGETS"], env=self.env,
                                capture_output=True, timeout=5)
        return b"There is no owner" not in result.stderr

    def _has_root_property(self, name):
        out = self.run("xprop", "-root", name, check=False)
        return "not found" not in out and "no such atom" not in out and name in out

    def tray_icons(self):
        """Names of the windows embedded in trayer's panel (a running Hoardly shows up as "Hoardly")."""
        return [name for _, name in self._tray_windows()]

    def tray_icon(self, name="Hoardly"):
        """Id of the tray icon window with that name, or None."""
        return next((wid for wid, n in self._tray_windows() if n == name), None)

    def _tray_windows(self):
        tree = self.run("xwininfo", "-root", "-tree", check=False).splitlines()
        names, panel_indent = [], None
        for line in tree:
            stripped = line.lstrip()
            if not stripped.startswith("0x"):
                continue
            indent = len(line) - len(stripped)
            if panel_indent is None:
                if '("panel" "trayer")' in line:
                    panel_indent = indent
                continue
            if indent <= panel_indent:
                break
            first, _, rest = stripped.partition(" ")
            if rest.startswith('"'):
                names.append((first, rest[1:rest.index('"', 1)]))
        return names

    def frame_extents(self, window):
        """(left, right, top, bottom) decoration sizes the window manager put around the window."""
        out = self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS", check=False)
        _, _, values = out.partition("=")
        parts = [int(v) for v in values.replace(",", " ").split()]
        return tuple(parts) if len(parts) == 4 else (0, 0, 0, 0)

    @staticmethod
    def _wait_for(condition, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.1)
        raise TimeoutError(f"{what} did not come up within {timeout} s")

    @staticmethod
    def wait_until(condition, timeout=10, what="condition"):
        """Polls condition() every 0.1 s until it is true; raises TimeoutError otherwise."""
        X11Env._wait_for(condition, timeout, what)
