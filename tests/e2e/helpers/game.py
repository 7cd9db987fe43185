"""The game's process in the end-to-end tests: the folder it runs from, its
standard output line by line and frame by frame, its window, keys and
screenshots on a Session's X server or in a compositor's output; and the
games that chance spoils, played again.
"""

import os
import re
import shutil
import signal
import subprocess
import threading
import time

from pictures import Picture, ScreenshotError, wait_for_picture
from waiting import wait_until


class Unjudged(AssertionError):
    """The game's chance spoiled a check before it could be judged; a new
    game tries again."""


class MonstersInterfered(Unjudged):
    """Monsters reached the player: they take the shots a test watches, and
    may kill the player. Spawns are random and the test cannot steer them."""


def in_new_games(case, tries=3):
    """Runs the case, in a new game each time, until chance leaves it to be
    judged. Any other failure ends the test at once."""
    for attempt in range(1, tries + 1):
        try:
            return case()
        except Unjudged as error:
            print("game %d of %d: %s" % (attempt, tries, error))
    raise AssertionError("chance spoiled the check in every one of %d games" % tries)


def ended_first(status, what):
    """The error for a game that ended, with this status, while a test
    waited for `what`. Status 0 is the end that monsters bring an idle player
    (in about 29 s): a test that took that long, on a loaded machine, is
    spoiled, not failed. Any other status is the game's failure."""
    message = "the game ended (status %r) before %s" % (status, what)
    if status == 0:
        return MonstersInterfered(message + "; monsters killed the player")
    return AssertionError(message)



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


class Frames:
    """Waits for the game's frames by its lines, through the wait_for of the
    class it is mixed into (a Game's standard output, a browser's console)."""

    def frames(self, count, timeout=20.0):
        """Waits until `count` more frames have run (one FPS line each)."""
        for _ in range(count):
            self.wait_for(lambda line: line.startswith("FPS: "), timeout)

    def frame_without(self, line, timeout=20.0):
        """Waits for a whole frame, from the next FPS line on, that does not
        write `line`. After a key is let go, the first such frame is the one
        that saw it up: what the key did is over, however long its release
        took to arrive (through a compositor, longer than a few frames)."""
        frame = None  # the lines of the frame so far, from its FPS line on
        while True:
            got = self.wait_for(lambda _: True, timeout)
            if got.startswith("FPS: "):
                if frame is not None and line not in frame:
                    return
                frame = []
            elif frame is not None:
                frame.append(got)


class Game(Frames):
    """The game's process, its standard output line by line, its window.
    `binary` is the game's path, or the whole command that starts it."""

    def __init__(self, session, binary, env=None, cwd=None):
        self.session = session
        self.started = time.monotonic()
        argv = list(binary) if isinstance(binary, (list, tuple)) else [binary]
        self.proc = session.spawn(session.command(argv), stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env or session.env(), cwd=cwd,
                                  text=True)
        self.lines = []
        self.stamps = []  # when each line arrived, on the monotonic clock
        self.cursor = 0  # lines before it were consumed by wait_for
        self.errors = []
        self._changed = threading.Condition()
        self._ended = False
        self._window = None
        threading.Thread(target=self._read_out, daemon=True).start()
        self._err_reader = threading.Thread(target=self._read_err, daemon=True)
        self._err_reader.start()

    def _read_out(self):
        try:
            for line in self.proc.stdout:
                with self._changed:
                    self.stamps.append(time.monotonic())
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
                    raise ended_first(self.proc.wait(), "the line it was waited for; last lines: "
                                      "%r" % (self.lines[-5:],))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("no matching line within %.0f s; last lines: %r"
                                         % (timeout, self.lines[-5:]))
                self._changed.wait(left)

    # The window and the keyboard.

    def window(self):
        if self._window is None:
            self._window = wait_until(self._find_and_focus, 20.0,
                                      "a visible, focused window of the game's process")
        return self._window

    def _window_search(self):
        """What xdotool's search finds the game's window by."""
        return ["--pid", str(self.proc.pid)]

    def _find_and_focus(self):
        # Both steps race with the window manager, which maps, reparents and
        # focuses the window meanwhile, and refuse a window not yet viewable:
        # a failure means "not yet".
        try:
            found = self.session.x("xdotool", "search", "--onlyvisible",
                                   *self._window_search(), check=False).split()
            if found and subprocess.run(["xdotool", "windowfocus", "--sync", found[0]],
                                        env=self.session.x_env(), capture_output=True,
                                        timeout=5.0).returncode == 0:
                return found[0]
        except subprocess.TimeoutExpired:
            pass
        if self.proc.poll() is not None:
            raise ended_first(self.proc.returncode, "its window; errors %r" % (self.errors,))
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
        return self._import(self.window())

    def _import(self, window, scale=1):
        try:
            # Seldom, with the window in the middle of a change, import hangs.
            done = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"],
                                  env=self.session.x_env(), capture_output=True, timeout=5.0)
        except subprocess.TimeoutExpired:
            raise ScreenshotError("import hung") from None
        if done.returncode != 0:
            raise ScreenshotError("import failed: %s" % done.stderr.decode().strip())
        return Picture.from_ppm(done.stdout, scale)

    def wait_for_picture(self, predicate, timeout=20.0, what="the expected picture", shot=None):
        """The first screenshot (or other picture that `shot` takes) that
        satisfies the predicate. A window in the middle of a change may refuse
        a screenshot; the next one is tried."""
        return wait_for_picture(shot or self.screenshot, self.proc, ended_first, predicate,
                                timeout, what)

    # The end.

    def stop(self, sig=signal.SIGTERM, timeout=10.0):
        self.proc.send_signal(sig)
        return self.proc.wait(timeout=timeout)

    def wait_exit(self, timeout):
        """The game's status once it has ended and both its outputs have been
        read to their ends: the line it writes on standard error as it goes
        may come after the end of its standard output."""
        status = self.proc.wait(timeout=timeout)
        with self._changed:
            self._changed.wait_for(lambda: self._ended, 5.0)
        self._err_reader.join(5.0)
        return status


class WestonGame(Game):
    """The game as a client of a WestonSession's compositor. Keys go to
    weston's window on the X server, which hands them to the window it has
    focused: the game's, from when it is shown. A screenshot is of weston's
    output, cut down to the box that `locate` finds the game's picture in."""

    def __init__(self, session, binary, locate, env=None, cwd=None, palette=()):
        super().__init__(session, binary, env, cwd)
        self.locate = locate
        self.palette = palette

    def window(self):
        """Weston's window, once the game's picture shows in its output:
        weston gives the keyboard to a window as it shows it, and drops the
        keys that come before."""
        if self._window is None:
            self.wait_for_picture(lambda _: True, what="the game's window in weston's output")
            self._window = self.session.output_window
        return self._window

    def output_shot(self):
        """Weston's output in its own units: at a scale above 1, each of its
        pixels is read back from the middle of the square weston drew it as,
        snapped to the nearest colour of the palette, since weston smooths
        the edges of what it scales up."""
        picture = self._import(self.session.output_window, self.session.scale)
        return picture if self.session.scale == 1 else picture.snapped(self.palette)

    def screenshot(self):
        picture = self.output_shot()
        box = self.locate(picture)
        if box is None:
            raise ScreenshotError("the game's picture is not in weston's output")
        return picture.crop(*box)
