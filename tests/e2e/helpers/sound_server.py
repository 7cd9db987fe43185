"""A real sound server for the end-to-end tests, private to one test: a
PipeWire stack (a session bus, pipewire with a null sink, wireplumber and
pipewire-pulse), as a Debian desktop runs it, or the PulseAudio daemon with a
null sink. Either serves the game through the PulseAudio protocol, and the
sink's monitor gives back what the game plays.

Everything lives in private folders of the test's Session (the runtime
folder 0700, as a login session's is), and every process is started through
Session.spawn: stopped with the session, and killed with the test.
"""

import array
import math
import os
import re
import signal
import socket
import subprocess
import sys
import time

from waiting import wait_until

SINK = "murk-null"
# The level-1 track at the game's volume, half of full scale, measures 0.04
# to 0.07 of full scale (RMS) through either server; silence is 0. Above
# this, the game is heard.
LOUD = 0.01

# A PulseAudio client whose server is away may start one of its own; here it
# must find none but the test's.
CLIENT_CONFIG = "autospawn = no\n"

# pipewire's own configuration, with the sink added as a drop-in: a null sink
# plays nothing, but its monitor records what reaches it.
PIPEWIRE_SINK = """context.objects = [
  { factory = adapter
    args = {
      factory.name     = support.null-audio-sink
      node.name        = "%s"
      node.description = "Murkhollow test sink"
      media.class      = "Audio/Sink"
      audio.position   = "FL,FR"
    }
  }
]
""" % SINK

# wireplumber 0.4 (Debian 12) gives up altogether when its Bluetooth
# monitor's seat tracking finds no systemd-logind, as in a container or a
# chroot: a file of the user's own by that name keeps the monitor off.
# wireplumber 0.5 (Debian 13) reads no such files, and needs none.
WIREPLUMBER_NO_BLUETOOTH = ("wireplumber/bluetooth.lua.d/90-enable-all.lua",
                            "-- No Bluetooth monitor in the tests.\n")

PULSEAUDIO_SCRIPT = """load-module module-native-protocol-unix
load-module module-null-sink sink_name=%s
set-default-sink %s
""" % (SINK, SINK)

# Execs a program with the descriptor in argv[1] as its descriptor 3, named
# in LISTEN_PID as systemd's socket activation does.
ACTIVATE = """import os, sys
os.dup2(int(sys.argv[1]), 3)
os.environ["LISTEN_PID"] = str(os.getpid())
os.execvp(sys.argv[2], sys.argv[2:])
"""

# 16-bit stereo at 44,100 frames a second, as the game plays.
RATE = 44100


def private_env(base, runtime, config, state, **extra):
    """The environment `base` for a client that looks for its sound server
    only in these private folders."""
    client = os.path.join(config, "pulse-client.conf")
    with open(client, "w") as f:
        f.write(CLIENT_CONFIG)
    env = dict(base, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=config,
               XDG_STATE_HOME=state, HOME=state, PULSE_CLIENTCONFIG=client)
    for name in ("PULSE_SERVER", "PIPEWIRE_REMOTE", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    env.update(extra)
    return env


class SoundServer:
    """The common part: the folders, the environment, the state of the
    server, and recording from the sink's monitor."""

    def __init__(self, session):
        self.session = session
        self.runtime = session.folder()  # mkdtemp: 0700
        self.config = session.folder()
        self.state = session.folder()
        self.procs = []
        self._logs = session.folder()
        try:
            self.start()
        except BaseException:
            self.kill()
            raise

    def env(self, **extra):
        """Where a client finds this server, and nothing of the machine's own."""
        return private_env(os.environ, self.runtime, self.config, self.state, **extra)

    def game_env(self, **extra):
        """The game's environment under the session's display: SDL left to
        choose its audio driver."""
        env = private_env(self.session.env(), self.runtime, self.config, self.state, **extra)
        env.pop("SDL_AUDIODRIVER", None)
        return env

    def _spawn(self, name, argv, env, **kwargs):
        log = open(os.path.join(self._logs, name + ".log"), "ab")
        proc = self.session.spawn(argv, env=env, stdout=log, stderr=log, **kwargs)
        log.close()
        self.procs.append(proc)
        return proc

    def logs(self):
        """The end of what each of the server's processes has said."""
        said = []
        for name in sorted(os.listdir(self._logs)):
            with open(os.path.join(self._logs, name), errors="replace") as f:
                said.append("%s: %r" % (name, f.read()[-1000:]))
        return "; ".join(said)

    def _alive(self):
        for proc in self.procs:
            assert proc.poll() is None, "%s ended (status %r)" % (proc.args[-1], proc.returncode)

    def pactl(self, *args, timeout=5.0):
        done = subprocess.run(["pactl"] + list(args), env=self.env(), capture_output=True,
                              text=True, timeout=timeout)
        return done.stdout if done.returncode == 0 else None

    def _serving(self):
        """Up, with the sink chosen for new streams."""
        self._alive()
        try:
            info = self.pactl("info", timeout=2.0)
        except subprocess.TimeoutExpired:
            return False
        return info is not None and ("Default Sink: %s\n" % SINK) in info

    def wait_until_serving(self, timeout=20.0):
        try:
            wait_until(self._serving, timeout, "the sound server serving with its sink")
        except AssertionError as error:
            raise AssertionError("%s (%s)" % (error, self.logs())) from None

    def kill(self):
        """Ends the server at once, as a crash would."""
        for proc in self.procs:
            if proc.poll() is None:
                proc.send_signal(signal.SIGKILL)
        for proc in self.procs:
            proc.wait()
        self.procs = []

    def freeze(self):
        """Stops every process of the server where it stands: it keeps its
        sockets but answers nothing."""
        for proc in self.procs:
            os.killpg(proc.pid, signal.SIGSTOP)

    def thaw(self):
        for proc in self.procs:
            os.killpg(proc.pid, signal.SIGCONT)

    def recorder(self):
        """Records the sink's monitor from now on."""
        return Recorder(self)

    def streams(self):
        """The playback streams the server has now."""
        out = self.pactl("list", "short", "sink-inputs") or ""
        return [line for line in out.splitlines() if line.strip()]

    def stream_apis(self):
        """How each playback stream reached the server: PipeWire names its
        PulseAudio service's clients "pipewire-pulse", and its own none."""
        out = self.pactl("list", "sink-inputs") or ""
        apis = []
        for block in out.split("Sink Input #")[1:]:
            found = re.search(r'^\s*client\.api = "([^"]*)"', block, re.MULTILINE)
            apis.append(found.group(1) if found else "")
        return apis


class PipeWire(SoundServer):
    NAME = "pipewire"

    def start(self):
        for name, text in (("pipewire/pipewire.conf.d/murk-sink.conf", PIPEWIRE_SINK),
                           WIREPLUMBER_NO_BLUETOOTH):
            path = os.path.join(self.config, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        if not hasattr(self, "bus"):
            # wireplumber wants a session bus; one for the test's life, so
            # that a restart of the sound server is only of the server.
            path = os.path.join(self.runtime, "bus")
            bus = self.session.spawn(
                ["dbus-daemon", "--session", "--nofork", "--nosyslog",
                 "--address=unix:path=" + path, "--print-address"],
                env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.bus = bus.stdout.readline().strip()
            assert self.bus, "dbus-daemon gave no address (status %r)" % bus.poll()
        if not hasattr(self, "pulse_socket"):
            self.pulse_socket = self._listen()
        env = self.env(DBUS_SESSION_BUS_ADDRESS=self.bus)
        self._spawn("pipewire", ["pipewire"], env)
        # A killed pipewire leaves its socket behind: wait for one that takes
        # connections, or wireplumber gives up.
        native = os.path.join(self.runtime, "pipewire-0")
        wait_until(lambda: self._alive() or listening(native), 20.0, "pipewire's socket")
        self._spawn("wireplumber", ["wireplumber"], env)
        # Clients come in through pipewire-pulse, the game at once if it
        # waits on the socket: a stream that appears while wireplumber 0.4 is
        # still starting can stay "pending" in its policy, which then links
        # nothing for 20 s ("pending linkable(s) not activated in 20sec"). So
        # pipewire-pulse starts once wireplumber has chosen the sink.
        wait_until(lambda: self._alive() or self._sink_chosen(env), 20.0,
                   "wireplumber choosing the sink")
        # Handed its socket as systemd hands it over: LISTEN_FDS, LISTEN_PID
        # and the socket as descriptor 3.
        self._spawn("pipewire-pulse",
                    [sys.executable, "-c", ACTIVATE, str(self.pulse_socket.fileno()),
                     "pipewire-pulse"], dict(env, LISTEN_FDS="1"),
                    pass_fds=(self.pulse_socket.fileno(),))
        self.wait_until_serving()

    def _sink_chosen(self, env):
        try:
            said = subprocess.run(["pw-metadata", "-n", "default", "0", "default.audio.sink"],
                                  env=env, capture_output=True, text=True, timeout=2.0)
        except subprocess.TimeoutExpired:
            return False
        return '"name":"%s"' % SINK in said.stdout

    def _listen(self):
        """The PulseAudio protocol's socket, made and kept by the test as
        systemd's pipewire-pulse.socket does on a Debian desktop: it outlives
        the server, and a client that connects while no server runs waits
        for the next one to answer."""
        folder = os.path.join(self.runtime, "pulse")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        listening = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listening.bind(os.path.join(folder, "native"))
        listening.listen(64)
        return listening


class PulseAudio(SoundServer):
    NAME = "pulseaudio"

    def start(self):
        script = os.path.join(self.config, "murk.pa")
        with open(script, "w") as f:
            f.write(PULSEAUDIO_SCRIPT)
        # Its own script alone, no autospawn, no idle exit; it warns that
        # root should not run it, and runs.
        self._spawn("pulseaudio", ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1",
                                   "--disallow-exit", "--use-pid-file=no", "--system=no",
                                   "-n", "-F", script], self.env())
        self.wait_until_serving()


def listening(path):
    """Whether something takes connections on this Unix socket."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
            return True
        except OSError:
            return False


class Recorder:
    """parec on the sink's monitor, from the moment it is made. The sound
    comes in pieces, late (an idle PulseAudio null sink renders two seconds
    at a time), but without a gap: a sample's place in the recording tells
    when it was played."""

    def __init__(self, server):
        self.proc = server.session.spawn(
            ["parec", "--device=%s.monitor" % SINK, "--raw", "--format=s16le",
             "--rate=%d" % RATE, "--channels=2", "--latency-msec=20"],
            env=server.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.started = time.monotonic()
        self.frames = 0  # read so far

    def read(self, seconds, timeout=20.0):
        """The next `seconds` of sound, as samples."""
        wanted = int(RATE * seconds) * 4
        data = bytearray()
        deadline = time.monotonic() + timeout
        while len(data) < wanted:
            assert time.monotonic() < deadline, \
                "%.1f s of sound within %.0f s" % (seconds, timeout)
            piece = self.proc.stdout.read1(wanted - len(data))
            assert piece, "parec ended (status %r)" % self.proc.poll()
            data += piece
        self.frames += len(data) // 4
        samples = array.array("h")
        samples.frombytes(bytes(data))
        return samples

    def until_loud(self, seconds, piece=0.05, level=0.01):
        """Reads until a piece of sound is louder than `level` (RMS, of full
        scale), within `seconds` of recording; when that piece began, on the
        monotonic clock."""
        while True:
            begins = self.started + self.frames / RATE
            assert begins - self.started < seconds, "no sound in %.0f s of recording" % seconds
            if rms(self.read(piece)) > level:
                return begins

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def rms(samples):
    """Root mean square of 16-bit samples, as a share of full scale."""
    if not samples:
        return 0.0
    return math.sqrt(sum(s * s for s in samples) / len(samples)) / 32768.0
