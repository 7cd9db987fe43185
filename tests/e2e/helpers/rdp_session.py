"""Weston with its RDP back end, for the tests of keyboard layouts.

Weston's RDP back end takes its keymap from the keyboard layout that the RDP
client announces. The client is xfreerdp, in the session's private Xvfb, told
to announce French AZERTY, US Dvorak, Russian or another layout; keys pressed
in that Xvfb by their X keycode, that is by where they sit on the keyboard,
reach weston's clients as whatever that layout makes of them.
"""

import os
import re
import shutil
import socket
import subprocess

from Xlib import X
from Xlib import display as xdisplay
from Xlib.ext import xtest

from sessions import WestonSession, claimed_displays
from waiting import wait_until

# RDP's identifiers of keyboard layouts, and the XKB layout and variant that
# weston matches each to.
LAYOUTS = {
    "azerty": (0x0000040C, ("fr", "")),
    "dvorak": (0x00010409, ("us", "dvorak")),
    "russian": (0x00000419, ("ru", "")),
}

# X keycodes of keys by the letter they carry on a US QWERTY keyboard: where
# each sits, whatever it types in another layout.
QWERTY = {"Q": 24, "W": 25, "Y": 29, "A": 38, "S": 39, "D": 40, "F": 41, "Z": 52, ",": 59,
          "Space": 65}


def inside(name):
    """The path that a file of the session's folder has as weston sees it."""
    return "/tmp/" + name


def in_mount_namespace(argv):
    """The command line that runs argv in a mount namespace of its own, where
    what it mounts stays and goes with it. Only root may make one; anyone else
    is root in a user namespace of their own. In a chroot whose root is no
    mount point, unshare says it cannot change the root's propagation."""
    unshare = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        unshare[1:1] = ["--user", "--map-root-user"]
    return unshare + list(argv)


def tail(path):
    """The end of a log file, for a failure's message; "" when there is none."""
    try:
        with open(path, errors="replace") as f:
            return f.read()[-2000:]
    except FileNotFoundError:
        return ""


class RdpSession(WestonSession):
    """Weston on its RDP back end, xfreerdp in the private Xvfb connected to
    it with the given layout (a key of LAYOUTS), and with `xwayland` weston's
    X server for X clients.

    Weston runs in a mount namespace of its own, where /tmp is a folder of
    the session's. There its XWayland, which takes the lowest display number
    that has no lock file in /tmp, finds lock files for every number below
    one claimed for it, and takes that one: on the real /tmp it would take
    the lowest free number, which Xvfb -displayfd hands out as well. X
    clients outside the namespace reach that server through its abstract
    socket, which no mount namespace hides."""

    def __init__(self, layout, xwayland=False, output="1024x768"):
        self.layout = layout
        self._keys = None
        self._xwayland_claim = None
        super().__init__(output=output, xwayland=xwayland)
        try:
            self._keys = xdisplay.Display(self.display)
        except BaseException:
            self.close()
            raise

    def _start_weston(self, xwayland, shell):
        # Weston's /tmp: what it reads and writes lies here, named by the
        # path that it has inside the namespace.
        private = self.folder()
        self.runtime = os.path.join(private, "runtime")
        os.mkdir(self.runtime, 0o700)
        os.mkdir(os.path.join(private, "home"))
        os.mkdir(os.path.join(private, ".X11-unix"), 0o1777)
        with open(os.path.join(private, "weston.ini"), "w") as f:
            f.write(self.CONFIG)
        self._log = os.path.join(private, "weston.log")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=murkhollow-test", "-keyout", os.path.join(private, "tls.key"),
                        "-out", os.path.join(private, "tls.crt")],
                       check=True, capture_output=True)
        if xwayland:
            number, self._xwayland_claim = next(claimed_displays())
            # A lock file names a process that runs: this one.
            for lower in range(number):
                with open(os.path.join(private, ".X%d-lock" % lower), "w") as f:
                    f.write("%10d\n" % os.getpid())

        # A free port, found by the kernel; another program may take it before
        # weston does, and then weston is started again on another.
        for _ in range(5):
            with socket.socket() as probe:
                probe.bind(("127.0.0.1", 0))
                port = probe.getsockname()[1]
            if self._start_rdp_weston(private, port, xwayland, shell):
                break
        else:
            raise AssertionError("weston found no free port: %r" % tail(self._log))

        client = self._start_client(private, port)
        try:
            # Weston 14 names the keyboard's model too, and no variant as "".
            matched = re.match(r"layout=(\S+) variant=(\S*)$", self._logged(
                r"matching (?:model=\S+ )?(layout=\S+ variant=\S*)"))
            matched = (matched.group(1), matched.group(2).replace("(null)", ""))
            assert matched == LAYOUTS[self.layout][1], \
                "weston matched %r for %s" % (matched, self.layout)
            if xwayland:
                self.xwayland = self._logged(r"xserver listening on display (:\d+)")
            self.output_window = wait_until(lambda: self._client_window(client), 20.0,
                                            "xfreerdp's window")
        except AssertionError as error:
            raise AssertionError("%s (weston's log %r, xfreerdp's %r)" % (
                error, tail(self._log), tail(os.path.join(private, "xfreerdp.log")))) from None
        # Keys pressed in Xvfb go to the window that has its focus.
        self.x("xdotool", "windowfocus", "--sync", self.output_window)

    def _start_rdp_weston(self, private, port, xwayland, shell):
        """Starts weston listening on the port; False when the port was taken."""
        ready = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        ready.bind(os.path.join(private, "notify"))
        ready.settimeout(0.1)
        # FreeRDP keeps its files under the home folder: a private one.
        env = dict(os.environ, XDG_RUNTIME_DIR=inside("runtime"), NOTIFY_SOCKET=inside("notify"),
                   HOME=inside("home"), XDG_CONFIG_HOME=inside("home"))
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        weston = ["weston", "--backend=rdp-backend.so", "--config=" + inside("weston.ini"),
                  "--socket=" + self.SOCKET, "--width=%d" % self.output[0],
                  "--height=%d" % self.output[1], "--log=" + inside("weston.log"),
                  "--modules=systemd-notify.so", "--address=127.0.0.1", "--port=%d" % port,
                  "--rdp-tls-cert=" + inside("tls.crt"), "--rdp-tls-key=" + inside("tls.key")]
        if xwayland:
            weston.append("--xwayland")
        if shell:
            weston.append("--shell=" + shell)
        output = os.path.join(private, "weston.out")
        with open(output, "w") as out:
            self.weston = self.spawn(
                in_mount_namespace(["sh", "-c", 'mount --bind "$0" /tmp && exec "$@"', private]
                                   + weston),
                env=env, stdout=out, stderr=subprocess.STDOUT)
        self._servers.append(self.weston)
        with ready:
            try:
                wait_until(lambda: self._ready(ready), 20.0, "weston coming up")
            except AssertionError as error:
                # Weston 10 says "unable to bind rdp socket", weston 14 "RDP
                # unable to bind socket".
                taken = re.search(r"unable to bind (rdp )?socket", tail(self._log))
                if self.weston.poll() is not None and taken:
                    os.unlink(os.path.join(private, "notify"))
                    os.rename(self._log, self._log + ".%d" % port)
                    return False
                raise AssertionError("%s (status %r, log %r, output %r)" % (
                    error, self.weston.poll(), tail(self._log), tail(output))) from None
        return True

    def _start_client(self, private, port):
        layout = LAYOUTS[self.layout][0]
        # FreeRDP 3 (Debian 13) names its client xfreerdp3 and takes the
        # layout as one of several keyboard options; FreeRDP 2 (Debian 12)
        # takes it alone.
        if shutil.which("xfreerdp3"):
            argv = ["xfreerdp3", "/kbd:layout:0x%08X" % layout]
        else:
            argv = ["xfreerdp", "/kbd:0x%08X" % layout]
        # TLS without a password: weston asks for none, and the certificate
        # is our own.
        argv += ["/v:127.0.0.1:%d" % port, "/sec:tls", "/cert:ignore", "/u:murkhollow", "/p:",
                 "/size:%dx%d" % self.output, "/bpp:32", "-grab-keyboard"]
        # FreeRDP 3 mounts a FUSE file system in /tmp for the clipboard's
        # files, and weston 14 drops a client that offers no clipboard: in a
        # mount namespace of its own, the mount goes with xfreerdp however it
        # ends.
        home = os.path.join(private, "home")
        with open(os.path.join(private, "xfreerdp.log"), "w") as log:
            return self.spawn(in_mount_namespace(argv),
                              env=dict(self.x_env(), HOME=home, XDG_CONFIG_HOME=home),
                              stdout=log, stderr=subprocess.STDOUT)

    def _client_window(self, client):
        assert client.poll() is None, "xfreerdp ended (status %r)" % client.returncode
        found = self.x("xdotool", "search", "--onlyvisible", "--pid", str(client.pid),
                       check=False).split()
        return found[0] if found else None

    def key_down(self, keycode):
        """Presses the key with this X keycode in Xvfb, where xfreerdp reads it."""
        xtest.fake_input(self._keys, X.KeyPress, keycode)
        self._keys.sync()

    def key_up(self, keycode):
        xtest.fake_input(self._keys, X.KeyRelease, keycode)
        self._keys.sync()

    def close(self):
        if self._keys is not None:
            self._keys.close()
            self._keys = None
        super().close()
        if self._xwayland_claim:
            self._xwayland_claim.close()
