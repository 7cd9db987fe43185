"""The Linux console without a desktop, for the end-to-end tests: a QEMU
guest of this machine's own Debian release (made by tools/console-guest),
booted with a virtio-gpu card, a PS/2 keyboard and no display, in which the
game runs on tty1 through SDL's KMSDRM driver.

The guest's image stays as it is (QEMU's -snapshot keeps the guest's writes
aside), and a folder of the host (the game and its tracks) is shared with it,
read-only, at /mnt/game. The host talks to the guest through two virtio-serial
ports: murk.agent, on which an agent in the guest runs commands one at a time,
and murk.game, which carries the game's standard output. Keys go in and
screenshots come out through QEMU's monitor (QMP).

Everything started here is stopped again, even when a test fails; QEMU is
also started under `setpriv --pdeathsig KILL`, so that it dies with the test
even when the test itself is killed outright.
"""

import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

from game import Game
from pictures import Picture, ScreenshotError
from waiting import wait_until

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools")
EXIT_MARK = "\x1emurk-exit "


def guest_folder(*programs):
    """The folder of the up-to-date guest that runs these programs, from
    tools/console-guest; an error that says how to make it when there is none."""
    done = subprocess.run([os.path.join(TOOLS, "console-guest"), "--check"] + list(programs),
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(done.stderr.strip() or "tools/console-guest --check failed")
    return done.stdout.strip()


class Lines:
    """The lines that arrive on a socket, read on a thread of their own; a
    callback takes each one."""

    def __init__(self, sock, take):
        self.sock = sock
        self.take = take
        self.closed = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    break
                pending += data
                *whole, pending = pending.split(b"\n")
                for line in whole:
                    self.take(line.decode(errors="replace"))
        except OSError:
            pass
        self.closed.set()


class Guest:
    """A booted guest, ready for commands: the agent has answered."""

    def __init__(self, image, share=None, cpus=2, memory=1024, boot_timeout=240.0):
        self.folder = tempfile.mkdtemp(prefix="murk-console-")
        self.qemu = None
        self._sockets = []
        self._replies = {}
        self._next_id = 0
        self._changed = threading.Condition()
        self._ready = False
        self._agent_lock = threading.Lock()
        self._qmp_lock = threading.Lock()
        self.game = None
        try:
            self._boot(image, share, cpus, memory, boot_timeout)
        except BaseException:
            self.close()
            raise

    def path(self, name):
        return os.path.join(self.folder, name)

    def _boot(self, image, share, cpus, memory, timeout):
        started = time.monotonic()
        ports = []
        for name in ("murk.agent", "murk.game"):
            ports += ["-chardev", "socket,id=%s,path=%s,server=on,wait=off" % (
                          name.replace(".", "-"), self.path(name)),
                      "-device", "virtserialport,chardev=%s,name=%s" % (
                          name.replace(".", "-"), name)]
        shared = []
        if share:
            shared = ["-virtfs", "local,path=%s,mount_tag=murk.game,security_model=none,"
                      "readonly=on" % share]
        # No network, no default devices but the PC's own (its PS/2 keyboard
        # among them); the boot's messages on the serial line, into a file.
        self.qemu = subprocess.Popen(
            ["setpriv", "--pdeathsig", "KILL", "--",
             "qemu-system-x86_64", "-accel", "tcg", "-smp", str(cpus), "-m", str(memory),
             "-nodefaults", "-display", "none", "-no-user-config",
             "-device", "virtio-gpu-pci,xres=1280,yres=800",
             "-serial", "file:" + self.path("serial.log"),
             "-snapshot",
             "-drive", "file=%s,format=raw,if=virtio" % os.path.join(image, "root.img"),
             "-kernel", os.path.join(image, "vmlinuz"),
             "-initrd", os.path.join(image, "initrd.img"),
             "-append", "root=/dev/vda rw console=ttyS0 fsck.mode=skip",
             "-qmp", "unix:%s,server=on,wait=off" % self.path("qmp"),
             "-device", "virtio-serial-pci"] + ports + shared,
            start_new_session=True, stdout=subprocess.DEVNULL,
            stderr=open(self.path("qemu.log"), "w"))
        try:
            self._qmp = self._connect("qmp")
            self._qmp_file = self._qmp.makefile("rwb")
            self._qmp_file.readline()  # the greeting
            self._monitor("qmp_capabilities")
            self._agent = self._connect("murk.agent")
            Lines(self._agent, self._agent_line)
            self._game_port = Lines(self._connect("murk.game"), self._game_line)
            with self._changed:
                if not self._changed.wait_for(lambda: self._ready or self.qemu.poll() is not None,
                                              timeout):
                    raise AssertionError("the guest's agent not ready within %.0f s" % timeout)
            assert self.qemu.poll() is None, "QEMU ended"
        except AssertionError as error:
            raise AssertionError("%s (status %r, QEMU said %r; the boot's last lines: %r)"
                                 % (error, self.qemu.poll(), self.log("qemu.log")[-2000:],
                                    self.log("serial.log")[-3000:])) from None
        self.boot_time = time.monotonic() - started
        print("console guest: booted in %.1f s" % self.boot_time, flush=True)

    def _connect(self, name):
        path = self.path(name)
        wait_until(lambda: os.path.exists(path) or self.qemu.poll() is not None, 30.0,
                   "QEMU's socket " + name)
        assert self.qemu.poll() is None, "QEMU ended"
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.connect(path)
        self._sockets.append(sock)
        return sock

    def log(self, name):
        try:
            with open(self.path(name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    # The agent.

    def _agent_line(self, line):
        with self._changed:
            if line == "READY":
                self._ready = True
            else:
                number, status, output = (line.split(" ", 2) + [""])[:3]
                self._replies[number] = (int(status), base64.b64decode(output).decode(
                    errors="replace"))
            self._changed.notify_all()

    def run(self, command, timeout=60.0, check=True):
        """Runs a shell command in the guest (bash, as root) and returns its
        output (standard output and errors together); with `check`, an error
        unless it ends with status 0. Commands run one at a time."""
        status, output = self.call(command, timeout)
        if check and status != 0:
            raise AssertionError("%r in the guest: status %d, output %r" % (command, status, output))
        return output

    def call(self, command, timeout=60.0):
        """(status, output) of a shell command in the guest."""
        with self._agent_lock:
            self._next_id += 1
            number = str(self._next_id)
            self._agent.sendall(("%s %s\n" % (number, base64.b64encode(
                command.encode()).decode())).encode())
            with self._changed:
                if not self._changed.wait_for(lambda: number in self._replies
                                              or self.qemu.poll() is not None, timeout):
                    raise AssertionError("%r in the guest: no answer within %.0f s"
                                         % (command, timeout))
                assert number in self._replies, "QEMU ended (status %r)" % self.qemu.poll()
                return self._replies.pop(number)

    # The monitor: keys and screenshots.

    def _monitor(self, command, **arguments):
        with self._qmp_lock:
            self._qmp_file.write(json.dumps({"execute": command, "arguments": arguments}).encode()
                                 + b"\n")
            self._qmp_file.flush()
            while True:
                line = self._qmp_file.readline()
                assert line, "QEMU's monitor closed"
                reply = json.loads(line)
                if "event" in reply:
                    continue
                if "error" in reply:
                    raise AssertionError("QMP %s: %s" % (command, reply["error"]))
                return reply.get("return")

    def key(self, qcode, down):
        self._monitor("input-send-event", events=[
            {"type": "key", "data": {"down": down, "key": {"type": "qcode", "data": qcode}}}])

    def key_down(self, qcode):
        self.key(qcode, True)

    def key_up(self, qcode):
        self.key(qcode, False)

    def press(self, *qcodes, hold=0.1):
        """Presses and releases each key in turn, each held `hold` seconds."""
        for qcode in qcodes:
            self.key_down(qcode)
            time.sleep(hold)
            self.key_up(qcode)
            time.sleep(hold)

    def screenshot(self):
        """What the card shows, at its mode's size."""
        path = self.path("screen.ppm")
        self._monitor("screendump", filename=path)
        with open(path, "rb") as f:
            data = f.read()
        os.unlink(path)
        try:
            return Picture.from_ppm(data)
        except AssertionError as error:
            raise ScreenshotError(str(error)) from None

    # The game.

    def _game_line(self, line):
        if self.game is not None:
            self.game.take(line)

    def start(self, argv, env=None):
        """Starts a program on tty1, the console shown, with the given
        environment variables on top of the agent's; returns its GuestGame,
        which reads its standard output as it comes."""
        assert self.game is None or self.game.proc.poll() is not None, "a game still runs"
        game = GuestGame(self)
        self.game = game
        words = ["%s=%s" % item for item in (env or {}).items()] + list(argv)
        self.run("rm -f /run/murk-game.pid; openvt -c 1 -s -f -- /usr/local/bin/murk-game "
                 + " ".join(shell_quote(w) for w in words))
        def pid():
            status, output = self.call("cat /run/murk-game.pid 2>/dev/null")
            return status == 0 and output.strip()
        game.proc.pid = int(wait_until(pid, 20.0, "the game's process id"))
        return game

    def close(self):
        if self.game is not None and self.game.proc.poll() is None:
            self.game.proc.end(None)
        if self.qemu is not None and self.qemu.poll() is None:
            try:
                os.killpg(self.qemu.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.qemu.wait()
        for sock in self._sockets:
            sock.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def shell_quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


class GuestProcess:
    """The game's process in the guest, with what game.Game asks of a
    Popen: poll, wait, send_signal, pid and returncode."""

    def __init__(self, guest):
        self.guest = guest
        self.pid = None
        self.returncode = None
        self._ended = threading.Event()

    def end(self, status):
        self.returncode = status
        self._ended.set()

    def poll(self):
        return self.returncode

    def wait(self, timeout=None):
        if not self._ended.wait(timeout):
            raise subprocess.TimeoutExpired("the game in the guest", timeout)
        return self.returncode

    def send_signal(self, sig):
        self.guest.run("kill -%d %d" % (sig, self.pid))

    def terminate(self):
        self.send_signal(signal.SIGTERM)


class GuestGame(Game):
    """The game on the guest's console: game.Game's reading of its
    output, its keys pressed on the guest's keyboard, its screenshots the
    card's whole picture (see Guest.screenshot)."""

    def __init__(self, guest):
        self.session = guest
        self.guest = guest
        self.started = time.monotonic()
        self.proc = GuestProcess(guest)
        self.lines = []
        self.stamps = []
        self.cursor = 0
        self.errors = []
        self._changed = threading.Condition()
        self._ended = False
        self._window = "console"

    def take(self, line):
        with self._changed:
            if line.startswith(EXIT_MARK):
                self.proc.end(int(line[len(EXIT_MARK):]))
                self.errors = self.guest.call("cat /run/murk-game.err")[1].splitlines()
                self._ended = True
            else:
                self.stamps.append(time.monotonic())
                self.lines.append(line)
            self._changed.notify_all()

    def window(self):
        return self._window

    def key_down(self, key):
        self.guest.key_down(key)

    def key_up(self, key):
        self.guest.key_up(key)

    def press(self, *keys):
        self.guest.press(*keys)

    def screenshot(self):
        return self.guest.screenshot()

    def wait_exit(self, timeout):
        return self.proc.wait(timeout)
