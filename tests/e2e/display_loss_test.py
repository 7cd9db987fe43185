"""End-to-end tests of the display going away mid-game: the X server, the
Wayland compositor, or the compositor with its XWayland killed outright, as
in a crash or a session that ends. The game must end within a second, with
one line in its own words naming the display and status 1, leaving nothing
of its own running.

    display_loss_test.py <path to murkhollow> <test name>
"""

import os
import signal
import subprocess
import sys
import time

from game_test import first_picture, main
from harness import Game, Session, WestonGame, WestonSession
from view import PALETTE, window_box

# From the server's death to the game's end, at most.
LIMIT = 1.0


def left_in_group(pgid):
    """The processes still in the process group, zombies aside."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The command's name, in brackets, may hold spaces: the fields
        # that follow are counted from its end.
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[2]) == pgid and fields[0] != "Z":
            found.append(int(entry))
    return found


def assert_ends_with(game, server, kill, line):
    """Kills the display server with `kill` mid-game and checks how the game
    ends: within LIMIT of the server's death, with `line` alone on standard
    error, status 1, and no process left of the game's (it runs in a process
    group of its own)."""
    game.frames(30)
    signalled = time.monotonic()
    kill()
    # The server is dead once reaped: on a busy machine its dying, which
    # closes its sockets, can take a while after the signal.
    server.wait(timeout=10.0)
    died = time.monotonic()
    try:
        status = game.proc.wait(timeout=10.0)
    except subprocess.TimeoutExpired:
        raise AssertionError("the game still runs 10 s after its display went away") from None
    ended = time.monotonic()
    took = ended - died
    game.wait_exit(5.0)  # standard error read to its end
    assert game.errors == [line], "standard error: %r, wanted %r" % (game.errors, line)
    assert status == 1, "exit status %r after the display went away" % status
    assert took < LIMIT, "the game ended %.2f s after its display went away" % took
    left = left_in_group(game.proc.pid)
    assert not left, "processes left of the game's: %r" % left
    print("game ended %.3f s after the display server was killed (%.3f s after it was reaped),"
          " status %d: %s" % (ended - signalled, max(took, 0.0), status, line))


def test_x11(binary):
    with Session() as session:
        game = Game(session, binary)
        game.window()
        assert_ends_with(game, session.xvfb, lambda: session.xvfb.send_signal(signal.SIGKILL),
                         "murkhollow: lost the connection to X display %s" % session.display)


def test_wayland(binary):
    with WestonSession() as session:
        game = WestonGame(session, binary, window_box,
                          session.env(SDL_VIDEODRIVER="wayland"), palette=PALETTE)
        first_picture(game)
        assert_ends_with(game, session.weston, lambda: session.weston.send_signal(signal.SIGKILL),
                         "murkhollow: lost the connection to Wayland display %s"
                         % WestonSession.SOCKET)


def test_xwayland(binary):
    """Weston and its XWayland die together, as when the session ends."""
    with WestonSession(xwayland=True) as session:
        game = WestonGame(session, binary, window_box, session.env(), palette=PALETTE)
        first_picture(game)
        # Weston runs in a process group of its own, XWayland in it.
        assert_ends_with(game, session.weston, lambda: os.killpg(session.weston.pid, signal.SIGKILL),
                         "murkhollow: lost the connection to X display %s" % session.xwayland)


TESTS = {name[len("test_"):]: f for name, f in globals().items() if name.startswith("test_")}

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
