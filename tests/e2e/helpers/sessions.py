"""Runs the real game under a private X server, or a Wayland compositor nested
in one, for the end-to-end tests.

Everything started here is stopped again, even when a test fails: the X
server, the window manager or compositor, the game and any helper registered
with the Session. Each child is also started under `setpriv --pdeathsig
KILL`, so that it dies with the test even when the test itself is killed
outright.
"""

import array
import fcntl
import os
import pwd
import random
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

# Display numbers well above those that Xvfb -displayfd hands out from 0 up.
DISPLAYS = range(300, 1000)


def claimed_displays():
    """Display numbers from DISPLAYS, each claimed among concurrent tests and
    yielded with the open file whose closing ends the claim; the numbers that
    others claim are passed over.

    Display numbers are picked here rather than by Xvfb itself (with
    -displayfd alone): two servers starting at once can both take over the
    stale lock of one that was killed. A flock claims the number among
    concurrent tests; the X server's own lock guards against the rest."""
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
        yield number, claim


class Session:
    """A private Xvfb on a free display, optionally with a window manager;
    with no `screen`, no X server at all: only the processes and folders of
    a test whose programs draw nowhere (headless browsers)."""

    def __init__(self, screen="1024x768x24", window_manager=False, xvfb_args=()):
        self._procs = []
        self._dirs = []
        self._claim = None
        # Servers asked to end before they are killed, so that they remove
        # their locks and sockets.
        self._servers = []
        self.xvfb = None
        self.display = None
        try:
            if screen is not None:
                self._start_server(screen, xvfb_args)
            if window_manager:
                self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def _start_server(self, screen, xvfb_args):
        for number, claim in claimed_displays():
            read_end, write_end = os.pipe()
            # -displayfd tells when the server is ready. Without -noreset it
            # resets whenever its last client leaves, and refuses whoever
            # connects meanwhile. Auto-repeat starts after 100 ms, so that a
            # short hold already repeats the key.
            xvfb = self.spawn(
                ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", screen,
                 "-nolisten", "tcp", "-noreset", "-ardelay", "100", "-arinterval", "20"]
                + list(xvfb_args),
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as f:
                ready = f.readline().strip()
            if ready == str(number):
                self.xvfb, self._claim, self.display = xvfb, claim, ":%d" % number
                self._servers.append(xvfb)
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
                        env=self.x_env(), stdout=log, stderr=log)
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

    def command(self, argv):
        """The command line that runs a client of the session's display (the
        game): as this user, here."""
        return list(argv)

    def x_env(self):
        """The environment of an X client of the private server, or without
        one, of a program that must find no display at all."""
        if self.display is None:
            env = dict(os.environ)
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
            return env
        return dict(os.environ, DISPLAY=self.display)

    def env(self, **extra):
        """The game's environment."""
        env = dict(self.x_env(), SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        env.update(extra)
        return env

    def x(self, *argv, check=True, timeout=10.0):
        """Runs a short X client (xdotool, xwininfo, ...) and returns its output."""
        done = subprocess.run(argv, env=self.x_env(), capture_output=True, timeout=timeout)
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
                if proc in self._servers:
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


class WestonSession(Session):
    """Weston, the Wayland reference compositor, on a private Xvfb through its
    X11 back end, which gives it a keyboard that xdotool drives (its headless
    back end has none, and SDL 2.26 crashes there). The output fills the X
    screen. With `xwayland`, weston also runs an X server of its own for X
    clients, as a Wayland desktop does by default."""

    SOCKET = "wayland-murk"
    # A plain background; no panel, animations or on-screen keyboard; keys
    # that repeat after 100 ms, as the X tests' server does.
    CONFIG = """[core]
idle-time=0

[shell]
panel-position=none
background-color=0xff204060
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none

[keyboard]
repeat-delay=100
repeat-rate=50

[input-method]
path=
"""

    def __init__(self, output="1024x768", xwayland=False, xvfb_args=(), scale=1, shell=None):
        """`output` is the output's size in the compositor's own units; at a
        `scale` above 1 each unit is that many pixels a side on the X screen,
        as on a HiDPI screen. `shell` replaces weston's desktop shell
        (kiosk-shell.so, say)."""
        self.output = tuple(int(v) for v in output.split("x"))
        self.scale = scale
        self.weston = None
        self.output_window = None
        self.xwayland = None
        self.runtime = None
        super().__init__(screen="%dx%dx24" % (self.output[0] * scale, self.output[1] * scale),
                         xvfb_args=xvfb_args)
        try:
            self._start_weston(xwayland, shell)
        except BaseException:
            self.close()
            raise

    def _start_weston(self, xwayland, shell):
        # Wayland clients find the compositor's socket in their runtime folder,
        # which must be private to the user: mkdtemp makes it so.
        self.runtime = self.folder()
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w") as f:
            f.write(self.CONFIG + "\n[output]\nname=X1\nscale=%d\n" % self.scale)
        self._log = os.path.join(self.runtime, "weston.log")
        # Weston says READY=1 on this socket once it takes clients.
        ready = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        ready.bind(os.path.join(self.runtime, "notify"))
        ready.settimeout(0.1)
        env = dict(self.x_env(), XDG_RUNTIME_DIR=self.runtime, NOTIFY_SOCKET=ready.getsockname())
        env.pop("WAYLAND_DISPLAY", None)
        self.weston = self.spawn(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--config=" + config,
             "--socket=" + self.SOCKET, "--width=%d" % self.output[0],
             "--height=%d" % self.output[1], "--log=" + self._log,
             "--modules=systemd-notify.so"] + (["--xwayland"] if xwayland else [])
            + (["--shell=" + shell] if shell else []),
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._servers.append(self.weston)
        with ready:
            try:
                wait_until(lambda: self._ready(ready), 20.0, "weston coming up")
                self.output_window = self._logged(r"x11 output \d+x\d+, window id (\d+)")
                if xwayland:
                    self.xwayland = self._logged(r"xserver listening on display (:\d+)")
                    self._check_xwayland()
            except AssertionError as error:
                raise AssertionError("%s (status %r, log %r)"
                                     % (error, self.weston.poll(), self.log()[-2000:])) from None
        # The pointer goes to the output's top right corner: its arrow falls
        # off the edge but for a sliver, which no window that weston places
        # reaches and which a full-screen picture has in its blank HUD corner.
        self.x("xdotool", "mousemove", str(self.output[0] * self.scale - 1), "0")
        # Keys reach weston through the X server's focus, given to weston's
        # window once and for all before any client comes: weston takes a
        # later change of X focus for leaving and coming back, and does not
        # always give the keyboard back to the window it had.
        self.x("xdotool", "windowfocus", "--sync", self.output_window)

    def _check_xwayland(self):
        # Weston opens XWayland's display at once but starts the server only
        # for the first X client. Without a server (no xwayland package, say)
        # the client is refused, and SDL would quietly fall back to Wayland.
        done = subprocess.run(["xdpyinfo"], env=dict(self.x_env(), DISPLAY=self.xwayland),
                              capture_output=True, text=True, timeout=20.0)
        assert done.returncode == 0, "XWayland did not start: %s" % done.stderr.strip()

    def _ready(self, ready):
        assert self.weston.poll() is None, "weston ended"
        try:
            return b"READY=1" in ready.recv(256)
        except socket.timeout:
            return False

    def _logged(self, pattern):
        found = wait_until(lambda: re.search(pattern, self.log()), 20.0, "weston logging " + pattern)
        return found.group(1)

    def log(self):
        with open(self._log, errors="replace") as f:
            return f.read()

    def env(self, **extra):
        """The game's environment: a Wayland client, or an X client of
        weston's own X server when it runs one."""
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.SOCKET,
                   SDL_AUDIODRIVER="dummy")
        for name in ("DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_SOCKET"):
            env.pop(name, None)
        if self.xwayland:
            env["DISPLAY"] = self.xwayland
        env.update(extra)
        return env


class CageSession(Session):
    """Cage, the kiosk compositor of single-game machines, on a private Xvfb
    through wlroots' X11 back end, whose output fills the X screen. Cage
    refuses to run as root: run by root, it and its clients run as nobody,
    in a runtime folder of nobody's own. It offers what WestonGame reads of a
    WestonSession: the output's X window and its scale."""

    SCREEN = (1024, 768)  # the size wlroots' X11 back end gives its output

    def __init__(self):
        self.output = self.SCREEN
        self.scale = 1
        self.cage = None
        self.output_window = None
        self.runtime = None
        self.socket = None
        # setpriv clears the parent-death signal as it changes the user:
        # the inner one sets it again.
        self._user = pwd.getpwnam("nobody") if os.geteuid() == 0 else None
        self._as_user = [] if self._user is None else [
            "setpriv", "--reuid=%d" % self._user.pw_uid, "--regid=%d" % self._user.pw_gid,
            "--clear-groups", "setpriv", "--pdeathsig", "KILL", "--"]
        super().__init__(screen="%dx%dx24" % self.SCREEN)
        try:
            self._start_cage()
        except BaseException:
            self.close()
            raise

    def _start_cage(self):
        self.runtime = self.folder()
        if self._user is not None:
            os.chown(self.runtime, self._user.pw_uid, self._user.pw_gid)
        # Cage ends with the one program it runs: this one only says that
        # cage takes clients, and on which socket.
        ready = os.path.join(self.runtime, "ready")
        log = tempfile.TemporaryFile()
        env = dict(self.x_env(), XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime,
                   WLR_BACKENDS="x11")
        env.pop("WAYLAND_DISPLAY", None)
        self.cage = self.spawn(
            self._as_user + ["cage", "--", "sh", "-c",
                             'echo "$WAYLAND_DISPLAY" > "%s.new" && mv "%s.new" "%s" '
                             '&& exec sleep 1000000' % (ready, ready, ready)],
            env=env, stdout=log, stderr=log)
        self._servers.append(self.cage)
        try:
            wait_until(lambda: os.path.exists(ready) or self.cage.poll() is not None, 20.0,
                       "cage coming up")
            assert self.cage.poll() is None, "cage ended"
        except AssertionError as error:
            log.seek(0)
            raise AssertionError("%s (status %r, output %r)" % (
                error, self.cage.poll(), log.read().decode(errors="replace")[-2000:])) from None
        with open(ready) as f:
            self.socket = f.read().strip()
        # Cage's output is the X screen's one window, which wlroots leaves
        # unnamed.
        self.output_window = wait_until(
            lambda: re.findall(r"^\s+(0x[0-9a-f]+) ", self.x("xwininfo", "-root", "-children"),
                               re.M), 10.0, "cage's window")[0]
        # Out of the way, and the keys to cage's window, as for weston.
        self.x("xdotool", "mousemove", str(self.SCREEN[0] - 1), "0")
        self.x("xdotool", "windowfocus", "--sync", self.output_window)

    def command(self, argv):
        return self._as_user + list(argv)

    def env(self, **extra):
        """The game's environment: a Wayland client of cage's, with no X
        display."""
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket,
                   HOME=self.runtime, SDL_AUDIODRIVER="dummy")
        for name in ("DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_SOCKET"):
            env.pop(name, None)
        env.update(extra)
        return env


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


def wait_for_picture(take, proc, ended, predicate, timeout, what):
    """The first picture that `take` takes and the predicate accepts, while
    the process `proc` runs; `ended(status, what)` is the error once it has
    ended. A picture refused (ScreenshotError) is taken again."""
    deadline = time.monotonic() + timeout
    failure = None
    while True:
        try:
            picture = take()
            if predicate(picture):
                return picture
        except ScreenshotError as error:
            failure = error
        if proc.poll() is not None:
            raise ended(proc.returncode, what)
        if time.monotonic() > deadline:
            raise AssertionError("no screenshot showed %s within %.0f s%s"
                                 % (what, timeout, " (%s)" % failure if failure else ""))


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
    def from_ppm(data, scale=1):
        """The picture; at a `scale` above 1, only the middle pixel of each
        `scale` by `scale` square."""
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        assert header and header.group(3) == b"255", "not an 8-bit PPM: %r" % data[:20]
        width, height = int(header.group(1)), int(header.group(2))
        body = data[header.end():header.end() + width * height * 3]
        if scale > 1:
            middle, line = scale // 2, width * 3
            width, height = width // scale, height // scale
            picked = bytearray(width * height * 3)
            for y in range(height):
                row = body[(y * scale + middle) * line:(y * scale + middle + 1) * line]
                for channel in range(3):
                    picked[y * width * 3 + channel:(y + 1) * width * 3:3] = \
                        row[middle * 3 + channel::scale * 3][:width]
            body = bytes(picked)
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

    def snapped(self, palette):
        """Each pixel snapped to the nearest colour of the palette."""
        def channels(p):
            return p & 255, p >> 8 & 255, p >> 16 & 255

        def nearest(p):
            return min(palette, key=lambda colour: sum(
                (a - b) ** 2 for a, b in zip(channels(p), channels(colour))))

        colours = {p: nearest(p) for p in set(self.pixels)}
        return Picture(self.width, self.height, array.array("I", map(colours.__getitem__,
                                                                    self.pixels)))

    def crop(self, x, y, width, height):
        pixels = array.array("I")
        for row in range(y, y + height):
            pixels.extend(self.row(row, x, x + width))
        return Picture(width, height, pixels)
