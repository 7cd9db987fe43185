"""End-to-end tests of the built game on a Wayland desktop: weston nested in a
private Xvfb, the game its Wayland client, and once an X client of weston's
XWayland; and under cage, the kiosk compositor, nested the same way. Keys go
through xdotool to the compositor's window; screenshots are of its output,
where the game's picture is found by its health frame.

    wayland_test.py <path to murkhollow> <test name>
    wayland_test.py --list
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers"))
from cases import main, named
from game import WestonGame, in_new_games, program_folder
from sessions import CageSession, WestonSession
from playing import (POSITION, TRACKS, assert_exits_cleanly, assert_fails_to_start,
                     assert_fired_once, assert_shots, bullet_count, first_picture, parse_positions,
                     wait_for_shots)
from view import BLACK, PALETTE, START, hud_faults, shot_indicator, window_box


def start(session, binary, **env):
    return WestonGame(session, binary, window_box, session.env(**env), palette=PALETTE)


def in_own_buffers(game):
    """Whether the game's frames go through its own shared-memory buffers,
    rather than SDL's window surface."""
    with open("/proc/%d/maps" % game.proc.pid) as f:
        return any("/memfd:murkhollow-frame" in line for line in f)


def switch(game, mode, width, height):
    """Presses F and checks the switch's line."""
    game.press("f")
    line = game.wait_for(lambda l: l.startswith("Screen mode: "))
    assert line == "Screen mode: %s, Resolution: %dx%d" % (mode, width, height), line


def walk(game, steps):
    """Holds W for `steps` steps east and returns where the player stopped,
    heading east."""
    mark = len(game.lines)
    game.key_down("w")
    for _ in range(steps):
        game.wait_for(lambda line: POSITION.match(line))
    game.key_up("w")
    game.frame_without("W pressed")
    lines = game.lines[mark:]
    positions = parse_positions(lines)
    for i, line in enumerate(lines):
        if POSITION.match(line):
            assert i > 0 and lines[i - 1] == "W pressed", "a step without W held: %r" % lines
    xs = [x for x, _ in positions]
    assert all(y == START[1] for _, y in positions), "walking east changed y: %r" % positions
    assert xs == sorted(xs) and xs[-1] >= xs[0] + (steps - 1) * 2.0, "not walking east: %r" % xs
    return positions[-1] + (0.0,)


def test_first_picture(binary):
    """With no SDL_VIDEODRIVER and no X display, SDL's drivers fall through
    to wayland: the start view, exactly, and the HUD."""
    with WestonSession() as session:
        game = start(session, binary)
        picture = first_picture(game)
        faults = hud_faults(picture)
        assert not faults, faults
        assert in_own_buffers(game), "the frames do not go through the game's own buffers"
        assert_exits_cleanly(game)


def test_play(binary):
    """Chosen by SDL_VIDEODRIVER even with an X display at hand: W walks,
    held Space fires once while SDL repeats the key, a press fires again."""
    in_new_games(lambda: play(binary))


def play(binary):
    with WestonSession() as session:
        game = start(session, binary, SDL_VIDEODRIVER="wayland", DISPLAY=session.display)
        start_picture = first_picture(game)
        first_picture(game, at=walk(game, 20))

        # Aim a little left, where the shots fly for seconds before any wall.
        game.key_down("a")
        for _ in range(5):
            game.wait_for(lambda line: line == "A pressed")
        game.key_up("a")
        bullets_show = bullet_count(start_picture)
        game.key_down("space")
        wait_for_shots(game, bullets_show(1), "Bullets: 1")
        game.frames(30)  # weston's keys repeat after 100 ms, 50 a second
        held = game.screenshot()
        game.key_up("space")
        assert_fired_once(held, bullets_show)
        assert_shots(held, shot_indicator(held) >= 10, "no shot indicator")
        game.press("space", "space")
        wait_for_shots(game, bullets_show(3), "Bullets: 3 after two more presses", 5.0)
        assert_exits_cleanly(game)


def test_full_screen(binary):
    """Full screen at the size of weston's output, filling it, and back to
    the 800 by 600 window; in each mode the frames go on being shown after
    the compositor has answered the switch. Held, F switches once."""
    width, height = 1024, 768
    with WestonSession(output="%dx%d" % (width, height)) as session:
        game = start(session, binary, SDL_VIDEODRIVER="wayland")
        first_picture(game)
        game.key_down("f")
        line = game.wait_for(lambda l: l.startswith("Screen mode: "))
        assert line == "Screen mode: Fullscreen, Resolution: %dx%d" % (width, height), line
        game.frames(20)
        game.key_up("f")
        # The view drawn at the output's size from its top left corner.
        first_picture(game, width, height, shot=game.output_shot)
        there = walk(game, 10)
        first_picture(game, width, height, shot=game.output_shot, at=there)

        game.press("f")
        line = game.wait_for(lambda l: l.startswith("Screen mode: "))
        assert line == "Screen mode: Windowed, Resolution: 800x600", line
        first_picture(game, at=there)
        first_picture(game, at=walk(game, 10))
        # The window is 800 by 600 again, not a full-screen one with an 800
        # by 600 picture in its corner: right of the picture and below the
        # HUD's black rows lies weston's desktop or the window's border.
        output = game.output_shot()
        x, y, _, _ = window_box(output)
        assert x + 800 < width, "the window reaches the output's right edge at x %d" % x
        assert output.count(BLACK, x + 800, y, x + 801, y + 180) < 180, \
            "black right of the 800 by 600 picture"
        switches = [l for l in game.lines if l.startswith("Screen mode: ")]
        assert len(switches) == 2, "mode switches: %r" % switches
        assert_exits_cleanly(game)


def scale_two(binary, own_buffers, **env):
    """On an output at scale 2 weston doubles every pixel of the picture: it
    fills the 800 by 600 window and the whole output in full screen, never a
    corner of either."""
    width, height = 1024, 768
    with WestonSession(output="%dx%d" % (width, height), scale=2) as session:
        game = start(session, binary, SDL_VIDEODRIVER="wayland", **env)
        first_picture(game)
        assert in_own_buffers(game) == own_buffers
        switch(game, "Fullscreen", width, height)
        first_picture(game, width, height, shot=game.output_shot)
        switch(game, "Windowed", 800, 600)
        first_picture(game)
        assert_exits_cleanly(game)


def test_scale_two(binary):
    scale_two(binary, True)


def test_scale_two_sdl_surface(binary):
    """The same on SDL's window surface, which a player gets by choosing how
    SDL presents it. This machine has no GPU: Mesa is sent straight to its
    software rasteriser, where it ends up anyway, since Debian 14's Mesa
    writes its search for a GPU on standard error."""
    scale_two(binary, False, SDL_FRAMEBUFFER_ACCELERATION="opengl", LIBGL_ALWAYS_SOFTWARE="1")


def test_sized_by_compositor(binary):
    """Weston's kiosk shell sizes every window to its output, as a tiling
    desktop sizes it to its tile: the game draws at the size it is given, in
    the window mode, in full screen and in the window mode again."""
    width, height = 1024, 768
    with WestonSession(output="%dx%d" % (width, height), shell="kiosk-shell.so") as session:
        game = start(session, binary)
        first_picture(game, width, height, shot=game.output_shot)
        switch(game, "Fullscreen", width, height)
        first_picture(game, width, height, shot=game.output_shot)
        switch(game, "Windowed", width, height)
        first_picture(game, width, height, shot=game.output_shot)
        first_picture(game, width, height, shot=game.output_shot, at=walk(game, 10))
        assert_exits_cleanly(game)


def test_startup_failures(binary):
    """SDL 2.26 gives Wayland no window surface when software presenting is
    forced, and says nothing why; the game, which then leaves presenting to
    SDL's window surface, says it in its own words."""
    with WestonSession() as session:
        cases = [
            ("software presenting forced",
             session.env(SDL_VIDEODRIVER="wayland", SDL_FRAMEBUFFER_ACCELERATION="0"), "surface"),
            ("no compositor at the socket",
             session.env(SDL_VIDEODRIVER="wayland", WAYLAND_DISPLAY="wayland-nobody"), "window"),
        ]
        for name, env, what in cases:
            assert_fails_to_start(session, binary, env, name, what)


def test_xwayland(binary):
    """As an X client of weston's XWayland, the way a GNOME or KDE Wayland
    session runs the game by default: the start view, a walk, and the frame
    handed over in shared memory, not through OpenGL."""
    with WestonSession(xwayland=True) as session:
        game = start(session, binary)
        first_picture(game)
        first_picture(game, at=walk(game, 20))
        with open("/proc/%d/maps" % game.proc.pid) as f:
            gl = sorted({line.split()[-1] for line in f if "/dri/" in line or "libGL" in line})
        assert not gl, "the frame goes through OpenGL: %r" % gl
        assert_exits_cleanly(game)


def on_sdl3(game):
    """Whether the game runs on SDL 3, under sdl2-compat."""
    with open("/proc/%d/maps" % game.proc.pid) as f:
        return any("/libSDL3.so" in line for line in f)


def test_cage(binary):
    """Cage, the kiosk compositor, asks the game to draw its own window frame
    and keeps the window maximized: the window is shown there and takes the
    keys, on the game's own buffers and on SDL's window surface alike, and
    fills the output in full screen. In the window mode SDL 2 takes the size
    cage gives it; SDL 3 keeps a window of fixed size at its own, in the
    output's top left corner."""
    size = CageSession.SCREEN
    for own_buffers, env in ((True, {}), (False, dict(SDL_FRAMEBUFFER_ACCELERATION="opengl",
                                                      LIBGL_ALWAYS_SOFTWARE="1"))):
        with CageSession() as session:
            # Where cage's user, nobody when the tests run as root, may run it.
            folder = program_folder(session, binary,
                                    [os.path.join(os.path.dirname(binary), t) for t in TRACKS])
            os.chmod(folder, 0o755)
            game = start(session, os.path.join(folder, "murkhollow"), **env)
            game.frames(1)  # SDL loaded
            windowed = (800, 600) if on_sdl3(game) else size

            def corner():
                return game.output_shot().crop(0, 0, *windowed)

            first_picture(game, *windowed, shot=corner)
            assert in_own_buffers(game) == own_buffers
            there = walk(game, 10)
            first_picture(game, *windowed, shot=corner, at=there)
            switch(game, "Fullscreen", *size)
            first_picture(game, *size, shot=game.output_shot, at=there)
            switch(game, "Windowed", *windowed)
            first_picture(game, *windowed, shot=corner, at=walk(game, 10))
            assert_exits_cleanly(game)


TESTS = named(globals())

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
