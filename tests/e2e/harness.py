"""Runs the real game under a private X server for the end-to-end tests.

Everything started here is stopped again, even when a test fails: the X
server, the window manager, the game and any helper registered with the
Session. Each child is also started under `setpriv --pdeathsig KILL`, so that
it dies with the test even when the test itself is killed outright.
"""

import array
import fcntl
import os
import random
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

# Display numbers well above those that Xvfb -displayfd hands out from 0 up.
DISPLAYS = range(300, 1000)


class Session:
    """A private Xvfb on a free display, optionally with a window manager."""

    def __init__(self, screen="1024x768x24", window_manager=False):
        self._procs = []
        self._dirs = []
        self._claim = None
        self.xvfb = None
        try:
            self._start_server(screen)
            if window_manager:
                self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def _start_server(self, screen):
        # Display numbers are picked here rather than by Xvfb itself (with
        # -displayfd alone): two servers starting at once can both take over
        # the stale lock of one that was killed. A flock claims the number
        # among concurrent tests; Xvfb's own lock guards against the rest.
        claims = os.path.join(tempfile.gettempdir(), "murk-e2e-displays")
        os.makedirs(claims, exist_ok=True)
        first = random.randrange(len(DISPLAYS))
        for i in range(len(DISPLAYS)):
            number = DISPLAYS[(first + i) % len(DISPLAYS)]
            claim = open(os.path.join(claims, str(number)), "w")
            try:
                fcntl.flock(claim, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                claim.close()
                continue
            read_end, write_end = os.pipe()
            # -displayfd tells when the server is ready. Without -noreset it
            # resets whenever its last client leaves, and refuses whoever
            # connects meanwhile. Auto-repeat starts after 100 ms, so that a
            # short hold already repeats the key.
            xvfb = self.spawn(
                ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", screen,
                 "-nolisten", "tcp", "-noreset", "-ardelay", "100", "-arinterval", "20"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as f:
                ready = f.readline().strip()
            if ready == str(number):
                self.xvfb, self._claim, self.display = xvfb, claim, ":%d" % number
                return
            xvfb.wait()  # the number is in use by a server outside our claims
            claim.close()
        raise RuntimeError("Xvfb did not start on any display")

    def _start_window_manager(self):
        # Openbox runs its --startup command once it is ready to manage
        # windows; a window mapped before then may wait for it a long time.
        ready = os.path.join(self.folder(), "ready")
        log = tempfile.TemporaryFile()
        wm = self.spawn(["openbox", "--sm-disable", "--startup", "touch " + ready],
                        env=self.env(), stdout=log, stderr=log)
        try:
            wait_until(lambda: os.path.exists(ready) or wm.poll() is not None, 20.0,
                       "openbox coming up")
            assert wm.poll() is None, "openbox ended"
        except AssertionError as error:
            log.seek(0)
            raise AssertionError("%s (status %r, output %r)"
                                 % (error, wm.poll(), log.read().decode())) from None

    def spawn(self, argv, **kwargs):
        proc = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--"] + list(argv),
                                start_new_session=True, **kwargs)
        self._procs.append(proc)
        return proc

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        env.update(extra)
        return env

    def x(self, *argv, check=True, timeout=10.0):
        """Runs a short X client (xdotool, xwininfo, ...) and returns its output."""
        done = subprocess.run(argv, env=self.env(), capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(argv), done.stderr.decode().strip()))
        return done.stdout.decode()

    def folder(self):
        """A scratch folder that is removed with the session."""
        path = tempfile.mkdtemp(prefix="murk-e2e-")
        self._dirs.append(path)
        return path

    def close(self):
        for proc in reversed(self._procs):
            if proc.poll() is None:
                # Xvfb is asked first, so that it removes its lock and socket.
                if proc is self.xvfb:
                    proc.terminate()
                    try:
                        proc.wait(timeout=5)
                    except subprocess.TimeoutExpired:
                        pass
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            proc.wait()
        if self._claim:
            self._claim.close()
        for path in self._dirs:
            shutil.rmtree(path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def wait_until(predicate, timeout, what):
    """Polls the predicate until it holds; fails with `what` at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("%s within %.0f s" % (what, timeout))
        time.sleep(0.02)


def program_folder(session, binary, tracks=()):
    """A folder holding the game's executable and the given tracks, as the
    game finds its tracks beside its own executable."""
    folder = session.folder()
    for source in (binary,) + tuple(tracks):
        target = os.path.join(folder, os.path.basename(source))
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)
    return folder


class Game:
    """The game's process, its standard output line by line, its window."""

    def __init__(self, session, binary, env=None, cwd=None):
        self.session = session
        self.proc = session.spawn([binary], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=env or session.env(), cwd=cwd, text=True)
        self.lines = []
        self.cursor = 0  # lines before it were consumed by wait_for
        self.errors = []
        self._changed = threading.Condition()
        self._ended = False
        self._window = None
        threading.Thread(target=self._read_out, daemon=True).start()
        threading.Thread(target=self._read_err, daemon=True).start()

    def _read_out(self):
        try:
            for line in self.proc.stdout:
                with self._changed:
                    self.lines.append(line.rstrip("\n"))
                    self._changed.notify_all()
        except (ValueError, OSError):
            pass  # a test closed the pipe on purpose
        with self._changed:
            self._ended = True
            self._changed.notify_all()

    def _read_err(self):
        for line in self.proc.stderr:
            self.errors.append(line.rstrip("\n"))

    # Standard output.

    def wait_for(self, predicate, timeout=20.0):
        """The first unread line that satisfies the predicate; the lines up to
        it count as read. An error at the deadline or if the game ends first."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                while self.cursor < len(self.lines):
                    line = self.lines[self.cursor]
                    self.cursor += 1
                    if predicate(line):
                        return line
                if self._ended:
                    raise AssertionError("the game ended first (status %r); last lines: %r"
                                         % (self.proc.wait(), self.lines[-5:]))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("no matching line within %.0f s; last lines: %r"
                                         % (timeout, self.lines[-5:]))
                self._changed.wait(left)

    def frames(self, count, timeout=20.0):
        """Waits until `count` more frames have run (one FPS line each)."""
        for _ in range(count):
            self.wait_for(lambda line: line.startswith("FPS: "), timeout)

    # The window and the keyboard.

    def window(self):
        if self._window is None:
            self._window = wait_until(self._find_and_focus, 20.0,
                                      "a visible, focused window of the game's process")
        return self._window

    def _find_and_focus(self):
        # Both steps race with the window manager, which maps, reparents and
        # focuses the window meanwhile, and refuse a window not yet viewable:
        # a failure means "not yet".
        try:
            found = self.session.x("xdotool", "search", "--onlyvisible", "--pid",
                                   str(self.proc.pid), check=False).split()
            if found and subprocess.run(["xdotool", "windowfocus", "--sync", found[0]],
                                        env=self.session.env(), capture_output=True,
                                        timeout=5.0).returncode == 0:
                return found[0]
        except subprocess.TimeoutExpired:
            pass
        assert self.proc.poll() is None, "the game ended (status %r); errors %r" % (
            self.proc.returncode, self.errors)
        return None

    def key_down(self, key):
        self.window()
        self.session.x("xdotool", "keydown", key)

    def key_up(self, key):
        self.window()
        self.session.x("xdotool", "keyup", key)

    def press(self, *keys):
        """Presses and releases each key in turn, quickly, as a typist would."""
        self.window()
        self.session.x("xdotool", "key", "--delay", "10", *keys)

    def geometry(self):
        """(x, y, width, height) of the game's X window on the screen, or None
        while the window manager is busy with it."""
        info = self.session.x("xwininfo", "-id", self.window(), check=False)
        fields = [re.search(name + r":\s+(-?\d+)", info) for name in
                  ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(int(f.group(1)) for f in fields) if all(fields) else None

    def screenshot(self):
        try:
            # Seldom, with the window in the middle of a change, import hangs.
            done = subprocess.run(["import", "-window", self.window(), "-depth", "8", "ppm:-"],
                                  env=self.session.env(), capture_output=True, timeout=5.0)
        except subprocess.TimeoutExpired:
            raise ScreenshotError("import hung") from None
        if done.returncode != 0:
            raise ScreenshotError("import failed: %s" % done.stderr.decode().strip())
        return Picture.from_ppm(done.stdout)

    def wait_for_picture(self, predicate, timeout=20.0, what="the expected picture"):
        """The first screenshot that satisfies the predicate. A window in the
        middle of a change may refuse a screenshot; the next one is tried."""
        deadline = time.monotonic() + timeout
        failure = None
        while True:
            try:
                picture = self.screenshot()
                if predicate(picture):
                    return picture
            except ScreenshotError as error:
                failure = error
            if self.proc.poll() is not None:
                raise AssertionError("the game ended (status %r) before %s"
                                     % (self.proc.returncode, what))
            if time.monotonic() > deadline:
                raise AssertionError("no screenshot showed %s within %.0f s%s"
                                     % (what, timeout, " (%s)" % failure if failure else ""))

    # The end.

    def stop(self, sig=signal.SIGTERM, timeout=10.0):
        self.proc.send_signal(sig)
        return self.proc.wait(timeout=timeout)

    def wait_exit(self, timeout):
        status = self.proc.wait(timeout=timeout)
        with self._changed:
            self._changed.wait_for(lambda: self._ended, 5.0)
        return status


class ScreenshotError(AssertionError):
    pass


def rgb(r, g, b):
    return r | g << 8 | b << 16


class Picture:
    """A screenshot as one integer per pixel (see rgb())."""

    def __init__(self, width, height, pixels):
        self.width = width
        self.height = height
        self.pixels = pixels

    @staticmethod
    def from_ppm(data):
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        assert header and header.group(3) == b"255", "not an 8-bit PPM: %r" % data[:20]
        width, height = int(header.group(1)), int(header.group(2))
        body = data[header.end():header.end() + width * height * 3]
        # Widen RGB to 32 bits per pixel, so that a pixel is one array item.
        wide = bytearray(width * height * 4)
        for channel in range(3):
            wide[channel::4] = body[channel::3]
        pixels = array.array("I")
        pixels.frombytes(bytes(wide))
        if pixels.itemsize != 4 or array.array("I", [1]).tobytes()[0] != 1:
            raise RuntimeError("expects 32-bit little-endian unsigned ints")
        return Picture(width, height, pixels)

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def row(self, y, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        return self.pixels[y * self.width + x0:y * self.width + x1]

    def count(self, colour, x0, y0, x1, y1):
        """Pixels of exactly this colour in the box [x0, x1) x [y0, y1)."""
        return sum(self.row(y, x0, x1).count(colour) for y in range(y0, y1))

    def count_where(self, test, x0, y0, x1, y1):
        return sum(1 for y in range(y0, y1) for p in self.row(y, x0, x1) if test(p))

    def box(self, x0, y0, x1, y1):
        return [self.row(y, x0, x1).tolist() for y in range(y0, y1)]
