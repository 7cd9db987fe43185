"""End-to-end tests of the display going away mid-game: the X server, the
Wayland compositor, or the compositor with its XWayland killed outright, as
in a crash or a session that ends. The game must end within a second, with
one line in its own words naming the display and status 1, leaving nothing
of its own running. Likewise, in its own words, when another X client
destroys its window.

    display_loss_test.py <path to murkhollow> <test name>
    display_loss_test.py --list
"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers"))
from cases import main, named
from game import Game, WestonGame
from sessions import Session, WestonSession
from waiting import wait_until
from playing import first_picture
from view import PALETTE, window_box

# From the server's death to the game's end, at most.
LIMIT = 1.0


def processes():
    """(pid, name, state, parent, process group) of every process."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The name, in brackets, may hold spaces: the fields that follow are
        # counted from its end.
        fields = stat[stat.rindex(")") + 2:].split()
        yield (int(entry), stat[stat.index("(") + 1:stat.rindex(")")], fields[0], int(fields[1]),
               int(fields[2]))


def left_in_group(pgid):
    """The processes still in the process group, zombies aside."""
    return [pid for pid, _, state, _, group in processes() if group == pgid and state != "Z"]


def assert_ends_with(game, server, kill, line, after_death=None):
    """Kills the display server with `kill` mid-game and checks how the game
    ends: within LIMIT of the server's death, with `line` alone on standard
    error, status 1, and no process left of the game's (it runs in a process
    group of its own). `after_death` runs once the server is dead, and the
    limit counts from its end."""
    game.frames(30)
    signalled = time.monotonic()
    kill()
    # The server is dead once reaped: on a busy machine its dying, which
    # closes its sockets, can take a while after the signal.
    server.wait(timeout=10.0)
    if after_death:
        after_death()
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


def test_x11_window_destroyed(binary):
    """Another client destroys the game's window, as any X client may: the
    server then refuses the game's frames, which the game cannot recover
    from, and says so in its own words rather than Xlib's."""
    from Xlib import display as xdisplay
    with Session() as session:
        game = Game(session, binary)
        window = int(game.window())
        game.frames(30)
        other = xdisplay.Display(session.display)
        other.create_resource_object("window", window).destroy()
        other.sync()
        status = game.wait_exit(10.0)
        assert status == 1, "exit status %r after the window was destroyed" % status
        # Whichever request on the window comes first is refused: the frame
        # (BadDrawable) or another (BadWindow).
        refused = re.compile(r"murkhollow: X display %s refused a request: "
                             r"Bad(Drawable|Window) \(invalid .*parameter\)$" % session.display)
        assert len(game.errors) == 1 and refused.match(game.errors[0]), game.errors


def test_wayland(binary):
    with WestonSession() as session:
        game = WestonGame(session, binary, window_box,
                          session.env(SDL_VIDEODRIVER="wayland"), palette=PALETTE)
        first_picture(game)
        assert_ends_with(game, session.weston, lambda: session.weston.send_signal(signal.SIGKILL),
                         "murkhollow: lost the connection to Wayland display %s"
                         % WestonSession.SOCKET)


def unread_bytes(pid):
    """The bytes waiting to be read in the process's Unix sockets."""
    listed = subprocess.run(["ss", "-x", "-p", "-H"], capture_output=True, text=True,
                            check=True).stdout
    return sum(int(line.split()[2]) for line in listed.splitlines()
               if "pid=%d," % pid in line)


def test_wayland_events_unread(binary):
    """The compositor dies while the game, held up as a busy machine holds
    it, has not yet read the keys the compositor last sent it. SDL 3 then
    went on for ever in libdecor's reading of a connection broken with
    events still queued."""
    with WestonSession() as session:
        game = WestonGame(session, binary, window_box,
                          session.env(SDL_VIDEODRIVER="wayland"), palette=PALETTE)
        first_picture(game)

        def kill():
            game.proc.send_signal(signal.SIGSTOP)
            session.x("xdotool", "key", "--delay", "5", "e", "r", "t", "y")
            keys = wait_until(lambda: unread_bytes(game.proc.pid), 10.0,
                              "the keys in the game's socket")
            session.x("xdotool", "key", "--delay", "5", "u", "i", "o", "p")
            wait_until(lambda: unread_bytes(game.proc.pid) > keys, 10.0,
                       "more keys in the game's socket")
            session.weston.send_signal(signal.SIGKILL)
        assert_ends_with(game, session.weston, kill,
                         "murkhollow: lost the connection to Wayland display %s"
                         % WestonSession.SOCKET,
                         after_death=lambda: game.proc.send_signal(signal.SIGCONT))


def children(parent, name):
    """The processes of this name whose parent is `parent`."""
    return [pid for pid, command, _, ppid, _ in processes() if command == name and ppid == parent]


def test_xwayland(binary):
    """Weston and its XWayland die together, as when the session ends."""
    with WestonSession(xwayland=True) as session:
        game = WestonGame(session, binary, window_box, session.env(), palette=PALETTE)
        first_picture(game)
        # Weston 16 starts XWayland in a session of its own, weston 10 in its
        # own process group: each is killed by its id.
        xwayland = children(session.weston.pid, "Xwayland")
        assert xwayland, "no XWayland under weston"

        def kill():
            for pid in [session.weston.pid] + xwayland:
                os.kill(pid, signal.SIGKILL)
        assert_ends_with(game, session.weston, kill,
                         "murkhollow: lost the connection to X display %s" % session.xwayland)


TESTS = named(globals())

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
