"""What the game's end-to-end cases share: its first picture, its exit, its
positions and its shots, seen through its output and its pictures."""

import re
import signal
import subprocess

from game import MonstersInterfered, Unjudged
from waiting import wait_until
from view import START, TEXT_ROWS, full_health, glyphs, last_glyph, line_shows, wall_layouts, \
    wall_mismatches

TRACKS = ("creepy_music.mp3", "static_sound.mp3")
POSITION = re.compile(r"Player pos: (-?\d+\.\d\d), (-?\d+\.\d\d)$")


def first_picture(game, width=800, height=600, shot=None, at=START):
    """The first screenshot that shows the walls seen from `at` (x, y,
    heading; the start by default) exactly. Any other place comes from a
    printed position, exact only to its hundredths."""
    layouts = wall_layouts(*at, width, height, slack=0.0 if at == START else 0.005)
    return game.wait_for_picture(
        lambda p: (p.width, p.height) == (width, height) and
        any(not wall_mismatches(p, columns) for columns in layouts),
        what="the walls seen from %r at %dx%d" % (at, width, height), shot=shot)


def wait_for_window(game, x, y, width, height):
    """Waits until the game's X window has this place and size (None: any place)."""
    def fits(geometry):
        return geometry is not None and all(
            want is None or got == want for got, want in zip(geometry, (x, y, width, height)))
    try:
        wait_until(lambda: fits(game.geometry()), 10.0, "a window at %r" % ((x, y, width, height),))
    except AssertionError as error:
        raise AssertionError("%s; it is at %r" % (error, game.geometry())) from None


def assert_exits_cleanly(game):
    status = game.stop(signal.SIGTERM)
    assert status == 0, "exit status %r after SIGTERM" % status
    # SDL's disk audio driver announces itself; nothing else may be said.
    errors = [e for e in game.errors if not e.startswith("CRITICAL: ")]
    assert errors == [], "unexpected standard error: %r" % errors


def parse_positions(lines):
    return [(float(m.group(1)), float(m.group(2))) for m in map(POSITION.match, lines) if m]


def bullet_count(start):
    """bullet_count(start)(n) tests a picture for "Bullets: n", n 0, 1 or 3,
    by the HUD's own characters, in the same font as the count: `start`
    shows "Bullets: 0", "Level: 1" a 1, and the music line's ".mp3" a 3."""
    bullets = TEXT_ROWS["bullets"]
    reference = {1: TEXT_ROWS["level"], 3: TEXT_ROWS["music"]}
    count_width = len(glyphs(start, bullets))

    def shows(n, picture):
        if len(glyphs(picture, bullets)) != count_width:
            return False
        if n == 0:
            return last_glyph(picture, bullets) == last_glyph(start, bullets)
        return line_shows(picture, reference[n], last_glyph(picture, bullets))

    return lambda n: lambda p: shows(n, p)


def assert_fired_once(held, bullets_show):
    """Space held through the key's repeats fired one shot, which the
    picture taken while it was held shows in flight. A count back at 0 says
    the shot was spent on a wall or a monster first (a long frame under
    load turns the aim further, towards a nearer wall), not how many Space
    fired."""
    if bullets_show(1)(held):
        return
    if bullets_show(0)(held) and full_health(held):
        raise Unjudged("the shot was spent before the picture taken while Space was held")
    assert_shots(held, False, "holding Space fired more than one shot")


def wait_for_shots(game, predicate, what, timeout=20.0):
    """The first picture that shows the shots `predicate` looks for. Where
    none did and monsters had reached the player meanwhile (the health bar
    is down, or the player died), that is MonstersInterfered."""
    last = []

    def shows(picture):
        last[:] = [picture]
        return predicate(picture)

    try:
        return game.wait_for_picture(shows, timeout, what=what)
    except AssertionError as error:
        if game.proc.poll() == 0 or (last and not full_health(last[0])):
            raise MonstersInterfered("%s; monsters reached the player" % error) from None
        raise


def assert_shots(picture, shown, message):
    """Asserts what a picture shows of the shots; a picture in which monsters
    have reached the player may show fewer than were fired."""
    if not shown:
        if not full_health(picture):
            raise MonstersInterfered("%s; monsters reached the player" % message)
        raise AssertionError(message)


def assert_fails_to_start(session, binary, env, name, what):
    """The game ends with one line on standard error that names what failed
    and why, a non-zero status, and no frame run."""
    proc = session.spawn([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True)
    try:
        out, err = proc.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        raise AssertionError("with %s the game did not end within 20 s" % name)
    errors = err.splitlines()
    assert proc.returncode != 0, "with %s the exit status is 0" % name
    assert len(errors) == 1 and what in errors[0], \
        "with %s standard error is %r, not one line about the %s" % (name, errors, what)
    assert errors[0].rpartition(":")[2].strip(), \
        "with %s the line gives no reason: %r" % (name, errors[0])
    assert "FPS: " not in out, "with %s frames ran" % name
