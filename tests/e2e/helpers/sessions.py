"""The private displays that the end-to-end tests run the game on: an Xvfb,
alone or with a window manager, or a Wayland compositor nested in one
(weston, cage).

Everything started here is stopped again, even when a test fails: the X
server, the window manager or compositor, the game and any helper registered
with the Session. Each child is also started under `setpriv --pdeathsig
KILL`, so that it dies with the test even when the test itself is killed
outright.
"""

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

from waiting import wait_until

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
