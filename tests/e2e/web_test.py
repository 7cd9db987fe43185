"""The web build, from its zip, in real browsers: headless Chromium and
Firefox ESR, and WebKitGTK's MiniBrowser on a private Xvfb, started by the
test in private profiles, the page served from loopback by a server of the
test's own, the sound through a private PulseAudio server, under each
browser's default autoplay policy.

    web_test.py <zip> <chromium|firefox|webkit> [<Linux build's murkhollow>] <test name>
    web_test.py <zip> zip <zip_contents|zip_reproducible>
    web_test.py --list <chromium|firefox|webkit|zip>

The zip is unpacked into a folder whose path holds a space and an accent.
Monsters can kill an idle player in about half a minute, and reach one
sooner: a case that a monster spoils starts again in a new game (the page
loaded again), up to three times.
"""

import json
import math
import os
import re
import shutil
import sys
import time
import urllib.parse
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers"))
from browser import Site, start
from cases import main, named
from game import Game, MonstersInterfered, Unjudged, in_new_games, program_folder
from sessions import Session
from waiting import wait_until
from playing import bullet_count, parse_positions
from rebuilt_zip import TREE, assert_made_again_alike, libraries
from sound_server import LOUD, PulseAudio, rms
from view import (START, full_health, hud_differences, hud_faults, start_faults, wall_columns,
                  wall_mismatches)

def replace_in(path, old, new):
    """The file with the first `old` in it made `new`."""
    with open(path) as f:
        text = f.read()
    assert old in text, "no %r in %s" % (old, path)
    with open(path, "w") as f:
        f.write(text.replace(old, new, 1))


# A game site's page: the game in a frame of the size it asks for, beside a
# text box that has the keyboard until the game is clicked.
FRAME = """<!doctype html>
<html><head><meta charset="utf-8"><style>
  html, body { margin: 0; overflow: hidden; } iframe { display: block; border: 0; }
  button, input { position: fixed; left: 810px; width: 80px; height: 30px; }
  button { top: 0; } input { top: 40px; }
</style></head><body>
<iframe id="game" src="index.html" width="800" height="600" allow="fullscreen"></iframe>
<button id="full" onclick="document.getElementById('game').requestFullscreen()">Full</button>
<input id="text" autofocus>
<script>document.getElementById("text").focus();</script>
</body></html>
"""
FRAMED_GAME = "document.getElementById('game').contentWindow"
QUIET = 0.001
TRACK = "creepy_music.mp3"
WINDOWED = "Screen mode: Windowed, Resolution: 800x600"


class WebRun:
    """A session (with a display for WebKit alone), a PulseAudio server, the
    unpacked zip and a game site's page beside it, served from loopback, and
    one browser."""

    def __init__(self, zip_path, name, framed=False, **options):
        # WebKit has no headless mode: it draws on a private X server.
        self.session = Session(screen="1280x800x24" if name == "webkit" else None)
        self.site = None
        self.page = "frame.html" if framed else "index.html"
        try:
            self.sound = PulseAudio(self.session)
            self.folder = os.path.join(self.session.folder(), "Jeux vidéo", "murkhollow")
            with zipfile.ZipFile(zip_path) as archive:
                archive.extractall(self.folder)
            with open(os.path.join(self.folder, "frame.html"), "w") as f:
                f.write(FRAME)
            self.site = Site(self.folder)
            self.browser = start(name, self.session, self.sound.env(), **options)
            # A browser that gives no console over its protocol keeps it in
            # the page, from a script before any other.
            script = getattr(self.browser, "CONSOLE_SCRIPT", None)
            for page in ("index.html", "frame.html") if script else ():
                replace_in(os.path.join(self.folder, page), "<head>", "<head>" + script)
            if framed:
                self.browser.game = FRAMED_GAME
        except BaseException:
            self.close()
            raise

    def new_game(self, keyboard=True):
        """The game's page loaded afresh; its browser once it runs frames:
        the game has the keyboard unless told not to."""
        game = self.browser
        game.skip_lines()
        if game.evaluate("location.href").startswith("http:"):
            game.reload(60.0)
        else:
            game.open(self.site.url(self.page), 60.0)
        game.frames(1, 60.0)
        # The world waits on its first picture until the page has the
        # keyboard. A page in front has it, and headless Firefox's never
        # has: it is told that it has it. A game in a frame is clicked, as
        # a player does.
        if keyboard and game.game != "window":
            game.click(400, 300)
        elif keyboard:
            game.focus()
        return game

    def close(self):
        if self.site:
            self.site.close()
        self.session.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def in_new_pages(run, play):
    """Plays the case in new games until chance leaves it to be judged: a
    failure while the health bar is down, or after the game ended, is the
    monsters' doing."""
    def once():
        game = run.new_game()
        try:
            return play(game)
        except Unjudged:
            raise
        except AssertionError as error:
            if monsters_reached(game):
                raise MonstersInterfered("%s; monsters reached the player" % error) from None
            raise
    return in_new_games(once)


def monsters_reached(game):
    try:
        return not full_health(game.screenshot())
    except AssertionError:
        return True


def first_picture(game, width=800, height=600, at=START):
    columns = wall_columns(*at, width, height)
    return game.wait_for_picture(
        lambda p: (p.width, p.height) == (width, height) and not wall_mismatches(p, columns),
        timeout=30.0, what="the walls seen from %r at %dx%d" % (at, width, height))


def linux_picture(linux):
    """The Linux build's first picture under a private X server, with the
    level-1 track alone beside it, as the web build has it."""
    with Session() as session:
        folder = program_folder(session, linux, [os.path.join(os.path.dirname(linux), TRACK)])
        native = Game(session, os.path.join(folder, "murkhollow"))
        picture = first_picture(native)
        native.stop()
        return picture


def test_first_picture(run, linux):
    """The walls as the view expects them, and the HUD pixel for pixel the
    Linux build's (the same font, drawn by the same library)."""
    reference = linux_picture(linux) if linux else None

    def play(game):
        picture = first_picture(game)
        faults = start_faults(picture)
        assert not faults, faults
        if reference:
            differ = hud_differences(picture, reference)
            assert not differ, "the HUD differs from the Linux build's at %d pixels (x, y, " \
                "the browser's, Linux's), first %r" % (len(differ), differ[:10])
    in_new_pages(run, play)


def walk(game, key, code, said, count=10):
    """Holds the key for `count` of its lines; the lines from its press to
    the first frame without it."""
    mark = len(game.lines())
    game.key_down(key, code)
    for _ in range(count):
        game.wait_for_line(lambda line: line == said)
    game.key_up(key, code)
    game.frame_without(said)
    return game.lines()[mark:]


def test_keys(run, _linux):
    """W and S walk (their lines, and positions east and back west), A and
    D turn (their lines), Space fires (the HUD's count)."""
    def play(game):
        start = first_picture(game)
        lines = walk(game, "w", "KeyW", "W pressed")
        east = parse_positions(lines)
        assert east and all(y == START[1] for _, y in east), "walking east: %r" % east
        assert east[-1][0] > START[0] + 5, "too little progress east: %r" % east
        lines = walk(game, "s", "KeyS", "S pressed")
        west = parse_positions(lines)
        assert west and west[-1][0] < east[-1][0] and all(y == START[1] for _, y in west), \
            "walking back west: %r" % west
        assert "W pressed" not in lines, "W still held: %r" % lines[-5:]
        for key in ("a", "d"):
            lines = walk(game, key, "Key" + key.upper(), key.upper() + " pressed", 5)
            assert not parse_positions(lines), "turning moved the player: %r" % lines

        bullets_show = bullet_count(start)
        game.press(" ", "Space")
        game.wait_for_picture(bullets_show(1), 10.0, "Bullets: 1 after Space")
    in_new_pages(run, play)


def test_by_letter(run, _linux):
    """What walks is the letter a key types, wherever it is: w at QWERTY's
    Z (AZERTY's W) walks; z at QWERTY's W (AZERTY's Z) does not."""
    def play(game):
        first_picture(game)
        lines = walk(game, "w", "KeyZ", "W pressed")
        assert parse_positions(lines), "w at Z's place did not walk: %r" % lines[-5:]
        mark = len(game.lines())
        game.key_down("z", "KeyW")
        game.frames(30)
        game.key_up("z", "KeyW")
        game.frames(2)
        lines = game.lines()[mark:]
        assert "W pressed" not in lines and not parse_positions(lines), \
            "z at W's place walked: %r" % [l for l in lines if not l.startswith("FPS")][:5]
    in_new_pages(run, play)


def test_blur(run, _linux):
    """A key held while the focus leaves the page counts as let go: the
    game's "W pressed" lines stop at once, though the key never came up."""
    def play(game):
        first_picture(game)
        game.key_down("w", "KeyW")
        for _ in range(5):
            game.wait_for_line(lambda line: line == "W pressed")
        game.blur()
        game.frame_without("W pressed", 10.0)
        mark = len(game.lines())
        game.frames(30)
        lines = game.lines()[mark:]
        assert "W pressed" not in lines, "W still pressed after the blur: %r" % lines[:5]
        game.key_up("w", "KeyW")
        game.focus()
        # Back in focus, the game takes its keys again.
        walk(game, "w", "KeyW", "W pressed", 3)
    in_new_pages(run, play)


def test_music(run, _linux):
    """Under the default autoplay policy the page may not sound before the
    player's first gesture: silence until the first key, the track after."""
    game = run.new_game()
    recorder = run.sound.recorder()
    try:
        game.frames(30)
        before = rms(recorder.read(3.0))
        assert before < QUIET, "sound before any key (RMS %.4f)" % before
        pressed = time.monotonic()
        game.press("d", "KeyD")
        recorder.until_loud(20.0)
        # The sink hands its sound over in pieces, late: this is when the
        # test heard it, not when it was played.
        heard = time.monotonic() - pressed
        level = rms(recorder.read(1.0))
    finally:
        recorder.stop()
    assert level > LOUD, "the sink's monitor is near silent after the key (RMS %.4f)" % level
    played = [line for line in game.lines() if line.startswith("Playing music: ")]
    assert len(played) == 1 and played[0].endswith("/" + TRACK), played
    print("%s: silent before the key (RMS %.4f); the track (RMS %.3f) heard within %.1f s of "
          "it; %r" % (run.browser.NAME, before, level, heard, played[0]))


def screen_size(game):
    return tuple(game.evaluate("[screen.width, screen.height]"))


def switch(game, key, code, want):
    """Presses the key as a player does, for a tenth of a second (full
    screen needs a real gesture), and waits for the mode line."""
    game.press(key, code, hold=0.1)
    line = game.wait_for_line(lambda l: l.startswith("Screen mode: "), 20.0)
    assert line == want, "after %s: %r, not %r" % (code, line, want)


def test_full_screen(run, _linux):
    """F fills the screen, F and Escape each bring the 800x600 page back."""
    def play(game):
        first_picture(game)
        width, height = screen_size(game)
        full = "Screen mode: Fullscreen, Resolution: %dx%d" % (width, height)
        for back in (("f", "KeyF"), ("Escape", "Escape")):
            switch(game, "f", "KeyF", full)
            first_picture(game, width, height)
            assert game.evaluate("!!document.fullscreenElement"), "no element in full screen"
            switch(game, *back, WINDOWED)
            first_picture(game)
            assert not game.evaluate("!!document.fullscreenElement"), "still in full screen"
    in_new_pages(run, play)


def test_full_screen_refused(run, _linux):
    """A browser that refuses full screen leaves the page as it was, and the
    game plays on."""
    def play(game):
        first_picture(game)
        switch(game, "f", "KeyF", WINDOWED)
        first_picture(game)
        lines = walk(game, "w", "KeyW", "W pressed", 5)
        assert parse_positions(lines), "W did not walk after the refusal: %r" % lines[-5:]
    in_new_pages(run, play)


# The rate printed is the mean over the clock's last 10 frames. A frame that
# took a wait as its own makes those 10 span the whole wait, so the rate falls
# to 10 over the wait's seconds or under, for ten frames. The bound is twice
# that: clear of the fault, and of a browser slowed by a loaded machine
# (WebKit's drawing dips to 14 frames a second on two busy cores).
CLOCK_FRAMES = 10
HIDDEN = 4.0
WAITED = 4.0


def assert_no_frame_took(lines, wait, what):
    rates = [float(l[len("FPS: "):]) for l in lines if l.startswith("FPS: ")]
    assert rates, "no frames ran"
    lowest = min(range(len(rates)), key=rates.__getitem__)
    bound = 2 * CLOCK_FRAMES / wait
    assert rates[lowest] > bound, "a frame took %s: rates %r, the lowest %g at frame %d" % (
        what, rates[:12], rates[lowest], lowest)
    print("the lowest rate after %s: %g, the bound %g" % (what, rates[lowest], bound))


def test_hidden(run, _linux):
    """A hidden page runs no frames; shown again, the game goes on from
    where it stood: the same view, the player in place, the HUD whole."""
    def play(game):
        before = first_picture(game)
        game.frames(10)
        first = len(game.lines())
        game.hide()
        wait_until(lambda: game.visibility() == "hidden", 10.0, "the page hidden")
        # A frame already on its way may still come.
        time.sleep(0.5)
        hidden_at = game.page_time()
        time.sleep(HIDDEN)
        shown_at = game.page_time()
        game.show()
        wait_until(lambda: game.visibility() == "visible", 10.0, "the page shown again")

        # Each line is placed by when the page logged it, not by when it
        # arrived: a busy machine may deliver the line of a frame from before
        # the hiding later than the half second allowed above.
        def logged(start, end=math.inf):
            return [l for t, l in game.stamped_lines(first) if start <= t < end]

        wait_until(lambda: len([l for l in logged(shown_at) if l.startswith("FPS: ")]) >= 30,
                   20.0, "30 frames once shown")
        hidden = logged(hidden_at, shown_at)
        assert not [l for l in hidden if l.startswith("FPS: ")], \
            "frames while hidden: %r" % hidden[:5]
        # The frame clock does not count the time hidden: no frame after it
        # takes the seconds away as its own, which would move every monster
        # by them at once.
        assert_no_frame_took(logged(shown_at), HIDDEN, "the time hidden")
        game.skip_lines()
        game.frames(5)
        after = first_picture(game)
        faults = hud_faults(after)
        assert not faults, faults
        assert not parse_positions(game.lines()), "the player moved"
        assert after.box(0, 180, 800, 600) == before.box(0, 180, 800, 600) or \
            not wall_mismatches(after, wall_columns(*START, 800, 600)), "the view changed"
        print("%s: %d lines while hidden %g s" % (game.NAME, len(hidden), HIDDEN))
    in_new_pages(run, play)


def test_startup_failure(run, _linux):
    """A failure at start-up (here the HUD's font gone from the page's file
    system before the game starts) is said on the page, where a player sees
    it, and on standard error, the console's; no frame runs."""
    with open(os.path.join(run.folder, "index.html")) as f:
        page = f.read()
    unlink = 'FS.unlink("/murkhollow/LiberationSans-Regular.ttf")'
    broken = page.replace("var Module = {", "var Module = { onRuntimeInitialized: function () { "
                          + unlink + "; },", 1)
    assert broken != page, "no Module in the page"
    with open(os.path.join(run.folder, "broken.html"), "w") as f:
        f.write(broken)
    game = run.browser
    game.open(run.site.url("broken.html"), 60.0)
    said = "cannot load the HUD font: Couldn't open /murkhollow/LiberationSans-Regular.ttf"
    shown = wait_until(lambda: game.evaluate(
        "document.getElementById('failure').hidden ? '' : "
        "document.getElementById('failure').textContent"), 20.0, "the failure on the page")
    assert shown == "Murkhollow: " + said, shown
    wait_until(lambda: "murkhollow: " + said in game.errors, 10.0,
               "the failure on standard error; it has %r" % game.errors)
    assert game.error_calls == ["murkhollow: " + said], \
        "the console's errors: %r" % game.error_calls
    time.sleep(0.5)
    assert not [l for l in game.lines() if l.startswith("FPS: ")], "frames ran: %r" % game.lines()


def layout(game):
    """Where the game's page puts its canvas and its keys' line, in its own
    window, and what that window scrolls."""
    return game.evaluate("""(w => {
        var d = w.document, e = d.documentElement, c = d.getElementById('canvas');
        var box = r => [r.x, r.y, r.width, r.height].map(v => Math.round(v * 100) / 100);
        var keys = d.getElementById('keys');
        return {window: [w.innerWidth, w.innerHeight], scrolls: [e.scrollWidth, e.scrollHeight],
                canvas: box(c.getBoundingClientRect()), picture: [c.width, c.height],
                whole: c.classList.contains('whole'),
                keys: w.getComputedStyle(keys).display == 'none' ? null
                      : box(keys.getBoundingClientRect())};
    })(%s)""" % game.game)


def assert_fits(game, window, canvas, keys_shown, whole):
    """The canvas is the box given, the picture 800x600 in it, scaled by a
    whole number of pixels or not, nothing scrolls, and the keys' line
    shows whole under the canvas, or not at all."""
    def placed(now):
        # The scaling is chosen once the browser has told the page of its
        # new box, after the box changed.
        return now["window"] == list(window) and now["whole"] == whole and \
            all(abs(a - b) < 0.02 for a, b in zip(now["canvas"], canvas))
    got = wait_until(lambda: (lambda now: now if placed(now) else None)(layout(game)),
                     10.0, "the canvas at %r in a %r window, scaled by whole pixels: %r; at "
                     "first it had %r" % (canvas, window, whole, layout(game)))
    assert got["picture"] == [800, 600], "the picture is %r" % got["picture"]
    assert got["scrolls"][0] <= window[0] and got["scrolls"][1] <= window[1], \
        "the page scrolls: %r" % got
    if keys_shown:
        x, y, width, height = got["keys"] or (0, 0, 0, 0)
        assert got["keys"] and y >= canvas[1] + canvas[3] and y + height <= window[1] and \
            x >= 0 and x + width <= window[0], "the keys' line not whole under the canvas: %r" \
            % got
    else:
        assert got["keys"] is None, "the keys' line shows where it has no room: %r" % got


# The window and its screen's density, the canvas's box in it, whether the
# keys' line shows under it, and whether the picture is scaled by a whole
# number of the screen's pixels.
WINDOWS = [((640, 480), 1, (0, 0, 640, 480), False, False),
           ((800, 600), 1, (0, 0, 800, 600), False, True),
           ((1600, 900), 1, (200, 0, 1200, 900), False, False),
           ((800, 700), 1, (0, 50, 800, 600), True, True),
           ((1600, 1300), 1, (0, 50, 1600, 1200), True, True),
           ((400, 700), 1, (0, 200, 400, 300), False, False),
           ((800, 600), 2, (0, 0, 800, 600), False, True),
           ((800, 600), 1.5, (0, 0, 800, 600), False, False),
           ((640, 480), 1.25, (0, 0, 640, 480), False, True)]


def test_fits(run, _linux):
    """Whatever the window, the canvas is the largest 4:3 box it holds,
    centred, and nothing scrolls; in 800x600 it is exactly that, and shows
    the game's first picture pixel for pixel."""
    game = run.new_game()
    for window, density, canvas, keys_shown, whole in WINDOWS:
        # WebKit's screen here is Xvfb's, of density 1, and MiniBrowser's
        # window is never narrower than 447 pixels, its bar's width.
        if game.NAME == "webkit" and (density != 1 or window[0] < 447):
            continue
        was = game.evaluate("devicePixelRatio")
        game.resize(*window, density)
        if density != was and game.NAME == "chromium":
            # Chromium's emulated density tells a page nothing when it
            # changes, as a real one's change does (Firefox's does): the
            # page is loaded anew on it.
            run.new_game()
        try:
            assert_fits(game, window, canvas, keys_shown, whole)
        except AssertionError as error:
            raise AssertionError("at density %g: %s" % (density, error)) from None
        if window == (800, 600) and density == 1:
            first_picture(game)


def notice_shown(game):
    return not game.evaluate("%s.document.getElementById('notice').hidden" % game.game)


def test_in_frame(run, _linux):
    """In a game site's 800x600 frame, beside the site's text box that has
    the keyboard: the canvas fills the frame; the page says to click, the
    keys go to the text box, and the world waits on its first picture; a
    click on the game gives it the keyboard, the notice goes and the world
    runs, none of its frames taking the time waited. Leaving for the text
    box brings the notice back."""
    game = run.new_game(keyboard=False)
    assert_fits(game, (800, 600), (0, 0, 800, 600), False, True)
    assert game.evaluate("document.activeElement.id") == "text", "the text box lost the keyboard"
    assert notice_shown(game), "no notice while the page lacks the keyboard"
    mark = len(game.lines())
    game.press("w")
    time.sleep(WAITED)
    waited = game.lines()[mark:]
    assert not [l for l in waited if l.startswith("FPS: ")], "the world ran: %r" % waited[:5]
    assert game.evaluate("document.getElementById('text').value") == "w", \
        "the key did not reach the text box"

    game.click(400, 300)
    wait_until(lambda: not notice_shown(game), 5.0, "the notice gone after the click")
    game.skip_lines()
    game.frames(30)
    assert_no_frame_took(game.lines()[mark:], WAITED, "the time waited")
    first_picture(game)
    lines = walk(game, "w", "KeyW", "W pressed", 5)
    assert parse_positions(lines), "W did not walk after the click: %r" % lines[-5:]
    assert game.evaluate("document.getElementById('text').value") == "w", \
        "the game's keys reached the text box"

    # Headless Firefox's windows never have the focus, so they never lose
    # it either: it tells the frame nothing when the text box takes it.
    if game.NAME != "firefox":
        game.click(850, 55)
        wait_until(lambda: notice_shown(game), 5.0,
                   "the notice back once the text box has the keys")


def test_frame_full_screen(run, _linux):
    """The site makes the game's frame full screen: the canvas grows with
    it, the largest 4:3 box of the screen, the picture still 800x600; and
    back."""
    game = run.new_game()
    width, height = screen_size(game)
    game.click(850, 15)
    wait_until(lambda: game.evaluate("!!document.fullscreenElement"), 10.0, "the frame full screen")
    box = ((width - height * 4 / 3) / 2, 0, height * 4 / 3, height)
    assert_fits(game, (width, height), tuple(round(v, 2) for v in box), False, False)
    game.evaluate("document.exitFullscreen()")
    assert_fits(game, (800, 600), (0, 0, 800, 600), False, True)
    assert not [l for l in game.lines() if l.startswith("Screen mode: ")], \
        "the game changed its mode: %r" % game.lines()


def shown_failure(game):
    return wait_until(lambda: game.evaluate(
        "document.getElementById('failure').hidden ? '' : "
        "document.getElementById('failure').textContent"), 10.0, "the failure on the page")


def assert_said_once(game, shown, *words):
    """The page says it, in these words, and the console has it as its one
    error; the game runs no frame."""
    for word in words:
        assert word in shown, "%r not in %r" % (word, shown)
    time.sleep(1.0)
    assert game.error_calls == [shown], "the console's errors: %r" % game.error_calls


def test_file_url(run, _linux):
    """Opened from the disk, the page says to serve it, and how."""
    game = run.browser
    game.open("file://" + urllib.parse.quote(os.path.join(run.folder, "index.html")), 60.0)
    shown = shown_failure(game)
    assert_said_once(game, shown, "web server", "python3 -m http.server", "make web-serve")
    assert not [l for l in game.lines() if l.startswith("FPS: ")], "frames ran"


def cut_short(path):
    with open(path, "r+b") as f:
        f.truncate(os.path.getsize(path) // 2)


def page_edit(old, new):
    return lambda folder: replace_in(os.path.join(folder, "index.html"), old, new)


# A fault of the test's own in a frame: the page's clock, which every frame
# reads, throws a second after the game started.
THROWS_IN_A_FRAME = ("var Module = { onRuntimeInitialized: function () { setTimeout(function () "
                     "{ Module.murkClock = { get stoppedSince() { throw new Error('a fault of "
                     "the test'); } }; }, 1000); },")
# What goes wrong, how the test breaks the page so, and the words the page
# must say.
FAILURES = [
    ("the data missing", lambda d: os.remove(os.path.join(d, "murkhollow.data")),
     ("murkhollow.data is missing", "404", "whole zip")),
    ("the WebAssembly missing", lambda d: os.remove(os.path.join(d, "murkhollow.wasm")),
     ("murkhollow.wasm is missing", "404", "whole zip")),
    ("the script missing", lambda d: os.remove(os.path.join(d, "murkhollow.js")),
     ("murkhollow.js", "whole zip")),
    ("the WebAssembly cut short", lambda d: cut_short(os.path.join(d, "murkhollow.wasm")),
     ("murkhollow.wasm is damaged", "whole zip")),
    ("the data cut short", lambda d: cut_short(os.path.join(d, "murkhollow.data")),
     ("murkhollow.data is damaged", "bytes, not", "whole zip")),
    ("no WebAssembly", page_edit("var Module = {", "delete window.WebAssembly; var Module = {"),
     ("runs no WebAssembly",)),
    ("an error in a frame", page_edit("var Module = {", THROWS_IN_A_FRAME),
     ("the game stopped on an error", "a fault of the test", "Reload the page")),
]


def test_failures(run, _linux):
    """Each file of the zip missing or damaged on the server, a browser
    without WebAssembly, and the game stopping on an error: each said on
    the page within seconds, in words a player can act on, and once in the
    console; nothing left black and silent."""
    game = run.browser
    made = []
    for what, breaks, words in FAILURES:
        made.append(what.replace(" ", "-"))
        folder = os.path.join(run.folder, made[-1])
        shutil.copytree(run.folder, folder, ignore=lambda _, names: set(names) & set(made))
        breaks(folder)
        del game.error_calls[:]
        started = time.monotonic()
        game.open(run.site.url(os.path.basename(folder) + "/index.html"), 60.0)
        try:
            shown = shown_failure(game)
            assert_said_once(game, shown, *words)
        except AssertionError as error:
            raise AssertionError("%s: %s" % (what, error)) from None
        mark = len(game.lines())
        time.sleep(0.5)
        assert not [l for l in game.lines()[mark:] if l.startswith("FPS: ")], \
            "%s: frames still run" % what
        print("%s: said within %.1f s: %r" % (what, time.monotonic() - started, shown))


# What the page fetches, at the zip's top, and the licences beside them.
PAGE_FILES = {"index.html", "murkhollow.js", "murkhollow.wasm", "murkhollow.data",
              "murkhollow.svg", "LICENSE.txt"}
LICENCES = {"licenses/%s.txt" % name for name in ("SDL2", "SDL2_ttf", "SDL2_mixer", "FreeType",
                                                   "dr_mp3", "LiberationSans", "emscripten")}
# The game's files in the page's file system, in the order the game lists
# them on the desktop, and where they come from.
PACKED = [("/murkhollow/creepy_music.mp3", os.path.join(TREE, "assets/creepy_music.mp3")),
          ("/murkhollow/static_sound.mp3", os.path.join(TREE, "assets/static_sound.mp3")),
          ("/murkhollow/LiberationSans-Regular.ttf",
           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf")]


def test_zip_contents(zip_path):
    """index.html at the top and all the page needs beside it, nothing else;
    the data holds the tracks and the font, byte for byte, in that order."""
    with zipfile.ZipFile(zip_path) as archive:
        entries = archive.infolist()
        names = [e.filename for e in entries]
        assert names == sorted(names), "entries not sorted"
        assert all(e.extra == b"" for e in entries), "extra fields"
        assert set(names) == PAGE_FILES | LICENCES, \
            "missing %r, unexpected %r" % ((PAGE_FILES | LICENCES) - set(names),
                                           set(names) - PAGE_FILES - LICENCES)
        page = archive.read("index.html").decode()
        assert "<title>Murkhollow</title>" in page and '"murkhollow.js"' in page, page
        script = archive.read("murkhollow.js").decode()
        data = archive.read("murkhollow.data")
    package = json.loads(re.search(r"loadPackage\((\{.*?\})\)", script).group(1))
    assert [f["filename"] for f in package["files"]] == [name for name, _ in PACKED], package
    for entry, (_, source) in zip(package["files"], PACKED):
        with open(source, "rb") as f:
            assert data[entry["start"]:entry["end"]] == f.read(), "%s differs" % source
    print("zip: %d bytes, %d entries" % (os.path.getsize(zip_path), len(names)))


def test_zip_reproducible(zip_path):
    """The zip made again from a copy of the tree elsewhere, in a folder with
    a space in its name, is the same bytes."""
    assert_made_again_alike(
        zip_path, "cmake/wasm32-emscripten.cmake",
        ["-DMURK_WEB_LIBRARIES=" + libraries("web-libraries")], "web-zip",
        env={"NODE_PATH": "/usr/share/nodejs"})


# Each browser's cases, each a ctest test of its own (`--list`). fits: windows
# of several sizes; in_frame: a game site's 800x600 frame and the keyboard's
# focus; frame_full_screen: the site making that frame full screen (Chromium,
# which grants it here); file_url: the page opened from the disk; failures:
# files missing or damaged, no WebAssembly, an error while it runs.
CASES = {"chromium": ("first_picture", "keys", "by_letter", "blur", "music", "hidden",
                      "full_screen", "startup_failure", "fits", "in_frame", "frame_full_screen",
                      "file_url", "failures"),
         "firefox": ("first_picture", "keys", "by_letter", "blur", "music", "hidden",
                     "full_screen_refused", "startup_failure", "fits", "in_frame", "file_url",
                     "failures"),
         "webkit": ("first_picture", "keys", "by_letter", "blur", "music", "hidden",
                    "full_screen", "startup_failure", "fits", "in_frame", "frame_full_screen",
                    "file_url", "failures"),
         # The zip itself, in no browser.
         "zip": ("zip_contents", "zip_reproducible")}
# Headless Chromium grants full screen in kiosk mode only, as a kiosk does,
# where the window is the screen's size: the game lies in a site's 800x600
# frame there. A game site's frame on a larger page; a screen that holds the
# largest window.
FRAMED = {"framed": True, "size": (900, 650)}
OPTIONS = {("chromium", "full_screen"): {"kiosk": True, "framed": True},
           ("chromium", "frame_full_screen"): {"kiosk": True, "framed": True},
           ("chromium", "in_frame"): FRAMED, ("firefox", "in_frame"): FRAMED,
           ("chromium", "fits"): {"screen": (1920, 1600)},
           # WebKit's full screen takes its window's size: a window the
           # screen's, with the game in a frame.
           ("webkit", "full_screen"): {"screen_window": True, "framed": True},
           ("webkit", "frame_full_screen"): {"screen_window": True, "framed": True},
           ("webkit", "in_frame"): FRAMED}


def in_run(name, test):
    """The case as it runs: on the zip alone (`<zip> zip`), or in a WebRun of
    the browser (`<zip> <browser> [<Linux build's murkhollow>]`), with the
    options the browser takes for it."""
    def case(zip_path, what, linux=None):
        assert name in CASES[what], "%s has no case %s" % (what, name)
        if what == "zip":
            test(zip_path)
        else:
            with WebRun(zip_path, what, **OPTIONS.get((what, name), {})) as run:
                test(run, linux)
    return case


TESTS = {name: in_run(name, test) for name, test in named(globals()).items()}

if __name__ == "__main__":
    # `--list <browser|zip>`: that one's cases.
    main(*sys.argv[1:], tests=TESTS, listed=CASES.__getitem__,
         label=lambda _zip, what, *_: "web " + what)
