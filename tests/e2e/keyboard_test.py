"""End-to-end tests of keyboard layouts: the game reads a key by the letter it
types, wherever it sits, and on a layout without Latin letters by the US
layout's letter at its place. Keys are pressed by their place on the keyboard
(named by the letter a US QWERTY keyboard has there) and reach the game
through weston's RDP back end in French AZERTY, US Dvorak or Russian, as a
Wayland client and as an X client of weston's XWayland.

    keyboard_test.py <path to murkhollow> <test name>
    keyboard_test.py --list
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers"))
from cases import main, named
from game import WestonGame, in_new_games
from playing import assert_exits_cleanly, parse_positions, wait_for_shots
from rdp_session import QWERTY, RdpSession
from view import PALETTE, shot_indicator, window_box


def start(session, binary, xwayland):
    env = session.env() if xwayland else session.env(SDL_VIDEODRIVER="wayland")
    return WestonGame(session, binary, window_box, env, palette=PALETTE)


def release(session, game, key, line):
    """Lets go of the key at `key` and waits for a whole frame without
    `line`: what comes next, the game gets after it has seen the key up."""
    session.key_up(QWERTY[key])
    game.frame_without(line)


def hold_until_read(session, game, key, line, timeout=20.0):
    """Holds the key at `key` until the game writes `line`, then releases it.
    Weston gives the keyboard to the game's window once it is shown, and
    drops the keys that come before: the key is pressed again until one press
    is read."""
    deadline = time.monotonic() + timeout
    while True:
        session.key_down(QWERTY[key])
        try:
            game.wait_for(lambda l: l == line, timeout=1.0)
            break
        except AssertionError:
            session.key_up(QWERTY[key])
            if game.proc.poll() is not None or time.monotonic() > deadline:
                raise
    release(session, game, key, line)


def assert_held(session, game, key, line, frames=10):
    """Holds the key at `key` for `frames` frames that write `line`, then
    releases it; returns the lines the game wrote from the last one read
    before (by `release`, say) to the last of those frames."""
    mark = game.cursor
    session.key_down(QWERTY[key])
    for _ in range(frames):
        game.wait_for(lambda l: l == line)
    held = game.lines[mark:game.cursor]
    release(session, game, key, line)
    return held


def assert_walks(session, game, key):
    lines = assert_held(session, game, key, "W pressed")
    positions = parse_positions(lines)
    assert len(positions) >= 5 and positions[-1] != positions[0], \
        "holding the key at QWERTY's %s did not walk: %r" % (key, positions)


def assert_switches(session, game, key):
    session.key_down(QWERTY[key])
    session.key_up(QWERTY[key])
    line = game.wait_for(lambda l: l.startswith("Screen mode: "))
    assert line == "Screen mode: Fullscreen, Resolution: %dx%d" % session.output, line


def assert_not_read(session, game, keys, lines, witness, witness_line):
    """Holds the keys at `keys`, then the `witness` key as well: keys arrive
    in order, so in each frame in which the game reads the witness it has the
    others held too, and none of them may give any of `lines`."""
    for key in keys:
        session.key_down(QWERTY[key])
    held = assert_held(session, game, witness, witness_line)
    for key in keys:
        session.key_up(QWERTY[key])
    read = sorted({line for line in held if line in lines})
    assert not read, "the keys at QWERTY's %s gave %r" % ("+".join(keys), read)


def azerty(binary, xwayland):
    """On AZERTY the key that types w sits at QWERTY's Z, and a at QWERTY's
    Q; QWERTY's W and A type z and q."""
    with RdpSession("azerty", xwayland=xwayland) as session:
        game = start(session, binary, xwayland)
        # d sits where it does on QWERTY.
        hold_until_read(session, game, "D", "D pressed")
        assert_not_read(session, game, ["W", "A"], {"W pressed", "A pressed"}, "D", "D pressed")

        # Turning left about as long as the witness turned right points the
        # player east again, down the open row it started in.
        assert_held(session, game, "Q", "A pressed")
        assert_walks(session, game, "Z")
        assert_exits_cleanly(game)


def dvorak(binary, xwayland):
    """On Dvorak the key that types f sits at QWERTY's Y, and w at QWERTY's
    comma; QWERTY's F and W type u and a comma. Dvorak's letter keys do not
    all type letters, and still no key counts as the letter at its place."""
    with RdpSession("dvorak", xwayland=xwayland) as session:
        game = start(session, binary, xwayland)
        # a sits where it does on QWERTY.
        hold_until_read(session, game, "A", "A pressed")
        # Before the witness turns the player towards a wall.
        assert_walks(session, game, ",")
        assert_not_read(session, game, ["W"], {"W pressed"}, "A", "A pressed")
        session.key_down(QWERTY["F"])
        session.key_up(QWERTY["F"])
        held = assert_held(session, game, "A", "A pressed")
        switches = [l for l in held if l.startswith("Screen mode: ")]
        assert not switches, "the key at QWERTY's F switched: %r" % switches

        assert_switches(session, game, "Y")
        assert_exits_cleanly(game)


def russian(binary, xwayland):
    """The Russian layout types no Latin letter: W, A, D, F and Space are
    the keys at their places on QWERTY, which carry those letters too."""
    with RdpSession("russian", xwayland=xwayland) as session:
        game = start(session, binary, xwayland)
        # Facing east, down the open row the player starts in, a shot flies
        # for most of a second before it meets a wall.
        hold_until_read(session, game, "W", "W pressed")
        game.wait_for_picture(lambda p: shot_indicator(p) == 0, what="no shot before Space")
        session.key_down(QWERTY["Space"])
        session.key_up(QWERTY["Space"])
        wait_for_shots(game, lambda p: shot_indicator(p) >= 10, "a shot after Space")
        assert_walks(session, game, "W")
        assert_held(session, game, "A", "A pressed")
        assert_held(session, game, "D", "D pressed")
        assert_switches(session, game, "F")
        assert_exits_cleanly(game)


def test_azerty(binary):
    azerty(binary, xwayland=False)


def test_azerty_xwayland(binary):
    azerty(binary, xwayland=True)


def test_dvorak(binary):
    dvorak(binary, xwayland=False)


def test_dvorak_xwayland(binary):
    dvorak(binary, xwayland=True)


# Monsters on the player may take the shot: a new game is played then.
def test_russian(binary):
    in_new_games(lambda: russian(binary, xwayland=False))


def test_russian_xwayland(binary):
    in_new_games(lambda: russian(binary, xwayland=True))


TESTS = named(globals())

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
