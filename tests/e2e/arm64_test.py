"""The arm64 package installed with apt into a fresh arm64 Debian 12 system
(see tools/arm64-system) and played there under qemu-user-static: apt
brings in what it depends on; the game, the only arm64 program, draws on a
private X server of this machine and plays through a private PulseAudio
daemon of this machine, their sockets shared through /tmp. The first
picture, W, Space and F, the level-1 track heard, status 0 after SIGTERM;
the frames per second under emulation printed, not judged.

Run as root.

    arm64_test.py <tools/arm64-system> <folder of the arm64 package> package_played
    arm64_test.py --list
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "helpers"))
# The package's own helpers, which the install tests use to find it.
sys.path.insert(0, os.path.join(HERE, "..", "install"))
from cases import main, named  # noqa: E402
from game import Game, in_new_games  # noqa: E402
from installing import the_package  # noqa: E402
from playing import (assert_exits_cleanly, bullet_count, first_picture, parse_positions,
                     wait_for_shots, wait_for_window)  # noqa: E402
from sessions import Session  # noqa: E402
from sound_server import LOUD, PulseAudio, rms  # noqa: E402

# What the game needs from its environment to find the X server and the sound
# server; the system's own command gets nothing else.
PASSED = ("DISPLAY", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "HOME",
          "PULSE_CLIENTCONFIG", "PULSE_SERVER")
TRACK = "Playing music: /usr/share/games/murkhollow/"
# Emulated, the game starts and draws several times slower than here.
SLOW = 60.0


def install(tool, deb, layer):
    started = time.monotonic()
    folder = os.path.dirname(deb)
    done = subprocess.run(
        [tool, "run", "target", "--layer", layer, "--bind", folder, "--",
         "env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "-y", "-q",
         "--no-install-recommends", "-o", "DPkg::Options::=--force-unsafe-io", deb],
        capture_output=True, text=True)
    assert done.returncode == 0, "apt-get install failed (%d):\n%s%s" % (
        done.returncode, done.stdout[-3000:], done.stderr)
    brought = re.search(r"(\d+) newly installed", done.stdout)
    print("apt-get install of %s: %s packages in %.0f s" % (
        os.path.basename(deb), brought.group(1) if brought else "?", time.monotonic() - started))
    query = subprocess.run(
        [tool, "run", "target", "--layer", layer, "--",
         "dpkg-query", "-W", "-f=${Status} ${Architecture} ${Depends}", "murkhollow"],
        capture_output=True, text=True, check=True).stdout
    assert query.startswith("install ok installed arm64 "), query
    for library in ("libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libsdl2-ttf-2.0-0"):
        assert library in query, "Depends lacks %s: %s" % (library, query)


def launcher(session, tool, layer, env):
    """A program that runs the installed game in the arm64 system, as the
    same process, with what it needs of `env`."""
    path = os.path.join(session.folder(), "murkhollow")
    passed = ["%s=%s" % (name, env[name]) for name in PASSED if name in env]
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexec %s\n" % shlex.join(
            [tool, "run", "target", "--layer", layer, "--bind", "/tmp", "--", "env"] + passed
            + ["/usr/games/murkhollow"]))
    os.chmod(path, 0o755)
    return path


def frame_rate(game):
    stamps = [t for line, t in zip(game.lines, game.stamps) if line.startswith("FPS: ")]
    stamps = stamps[len(stamps) // 4:]  # past start-up
    return (len(stamps) - 1) / (stamps[-1] - stamps[0]) if len(stamps) > 1 else 0.0


def play(tool, layer):
    with Session(window_manager=True) as session:
        server = PulseAudio(session)
        env = server.game_env()
        game = Game(session, launcher(session, tool, layer, env), env)
        try:
            line = game.wait_for(lambda l: not l.startswith("FPS: "), SLOW)
            assert line.startswith(TRACK), line
            recorder = server.recorder()
            try:
                level = rms(recorder.read(1.0, timeout=SLOW))
            finally:
                recorder.stop()
            assert level > LOUD, "the level-1 track is near silent (RMS %.4f)" % level
            print("%s, RMS %.3f through PulseAudio" % (line, level))

            wait_for_window(game, None, None, 800, 600)
            start = first_picture(game)
            print("first picture: the walls seen from the start, exactly")

            mark = len(game.lines)
            game.key_down("w")
            for _ in range(10):
                game.wait_for(lambda l: l.startswith("Player pos: "), SLOW)
            game.key_up("w")
            game.frame_without("W pressed", SLOW)
            positions = parse_positions(game.lines[mark:])
            assert positions and all(y == 224.0 for _, y in positions), positions
            assert all(b[0] > a[0] for a, b in zip(positions, positions[1:])), positions
            print("W: %d steps east, to %.2f, 224.00" % (len(positions), positions[-1][0]))

            game.press("space")
            wait_for_shots(game, bullet_count(start)(1), "Bullets: 1 after Space", SLOW)
            print("Space: one shot")

            game.press("f")
            line = game.wait_for(lambda l: l.startswith("Screen mode: "), SLOW)
            assert line == "Screen mode: Fullscreen, Resolution: 1024x768", line
            game.press("f")
            line = game.wait_for(lambda l: l.startswith("Screen mode: "), SLOW)
            assert line == "Screen mode: Windowed, Resolution: 800x600", line
            print("F: full screen and back")

            game.frames(60, SLOW)
            rate = frame_rate(game)
            assert_exits_cleanly(game)
            print("frames per second under emulation: %.1f" % rate)
        except AssertionError:
            print("the game's standard error: %r" % game.errors)
            raise
        finally:
            if game.proc.poll() is None:
                game.proc.kill()


def test_package_played(tool, package_dir):
    deb = the_package(package_dir)
    assert deb.endswith("_arm64.deb"), deb
    layer = tempfile.mkdtemp(prefix="murk-arm64-", dir="/var/tmp")
    try:
        install(tool, deb, layer)
        # Emulated, a game can outlast an idle player: monsters that end
        # one mean another.
        in_new_games(lambda: play(tool, layer))
    finally:
        shutil.rmtree(layer, ignore_errors=True)


TESTS = named(globals())

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
