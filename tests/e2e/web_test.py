"""The web build, from its zip, in real browsers: headless Chromium and
Firefox ESR, started by the test in private profiles, the page served from
loopback by a server of the test's own, the sound through a private
PulseAudio server, under each browser's default autoplay policy.

    web_test.py <zip> <chromium|firefox> <test name> [<Linux build's murkhollow>]
    web_test.py <zip> zip <zip_contents|zip_reproducible>

The zip is unpacked into a folder whose path holds a space and an accent.
Monsters can kill an idle player in about half a minute, and reach one
sooner: a case that a monster spoils starts again in a new game (the page
loaded again), up to three times.
"""

import json
import os
import re
import signal
import sys
import time
import zipfile

from browser import Site, start
from game_test import (MonstersInterfered, Unjudged, bullet_count, in_new_games,
                       parse_positions)
from harness import Game, Session, program_folder, wait_until
from rebuilt_zip import TREE, assert_made_again_alike, libraries
from sound_server import PulseAudio, rms
from view import (START, full_health, hud_differences, hud_faults, start_faults, wall_columns,
                  wall_mismatches)

LOUD = 0.01
QUIET = 0.001
TRACK = "creepy_music.mp3"
WINDOWED = "Screen mode: Windowed, Resolution: 800x600"


class WebRun:
    """A session without a display, a PulseAudio server, the unpacked zip
    served from loopback, and one browser."""

    def __init__(self, zip_path, name, **options):
        self.session = Session(screen=None)
        self.site = None
        try:
            self.sound = PulseAudio(self.session)
            self.folder = os.path.join(self.session.folder(), "Jeux vidéo", "murkhollow")
            with zipfile.ZipFile(zip_path) as archive:
                archive.extractall(self.folder)
            self.site = Site(self.folder)
            self.browser = start(name, self.session, self.sound.env(), **options)
        except BaseException:
            self.close()
            raise

    def new_game(self):
        """The game's page loaded afresh; its browser once it runs frames."""
        game = self.browser
        game.skip_lines()
        if game.evaluate("location.href").startswith("http:"):
            game.reload(60.0)
        else:
            game.open(self.site.url("index.html"), 60.0)
        game.frames(1, 60.0)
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


def test_hidden(run, _linux):
    """A hidden page runs no frames; shown again, the game goes on from
    where it stood: the same view, the player in place, the HUD whole."""
    def play(game):
        before = first_picture(game)
        game.frames(10)
        game.hide()
        wait_until(lambda: game.visibility() == "hidden", 10.0, "the page hidden")
        # A frame already on its way may still come.
        time.sleep(0.5)
        hidden_from = len(game.lines())
        time.sleep(4.0)
        hidden = game.lines()[hidden_from:]
        game.show()
        shown_from = len(game.lines())
        wait_until(lambda: game.visibility() == "visible", 10.0, "the page shown again")
        assert not [l for l in hidden if l.startswith("FPS: ")], \
            "frames while hidden: %r" % hidden[:5]
        game.frames(30)
        # The frame clock does not count the time hidden: no frame after it
        # takes the seconds away as its own, which would move every monster
        # by them at once, and the rate over the last frames shows none.
        rates = [float(l[len("FPS: "):]) for l in game.lines()[shown_from:]
                 if l.startswith("FPS: ")]
        assert rates and min(rates) > 30.0, "a frame took the time hidden: rates %r" % rates[:12]
        game.skip_lines()
        game.frames(5)
        after = first_picture(game)
        faults = hud_faults(after)
        assert not faults, faults
        assert not parse_positions(game.lines()), "the player moved"
        assert after.box(0, 180, 800, 600) == before.box(0, 180, 800, 600) or \
            not wall_mismatches(after, wall_columns(*START, 800, 600)), "the view changed"
        print("%s: %d lines while hidden 4 s" % (game.NAME, len(hidden)))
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
    time.sleep(0.5)
    assert not [l for l in game.lines() if l.startswith("FPS: ")], "frames ran: %r" % game.lines()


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
        assert "<title>Murkhollow</title>" in page and 'src="murkhollow.js"' in page, page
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


CASES = {"chromium": ("first_picture", "keys", "by_letter", "blur", "music", "hidden",
                      "full_screen", "startup_failure"),
         "firefox": ("first_picture", "keys", "by_letter", "blur", "music", "hidden",
                     "full_screen_refused", "startup_failure"),
         # The zip itself, in no browser.
         "zip": ("zip_contents", "zip_reproducible")}
# Headless Chromium grants full screen in kiosk mode only, as a kiosk does.
OPTIONS = {("chromium", "full_screen"): {"kiosk": True}}


def main(zip_path, name, case, linux=None):
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    assert case in CASES[name], "%s has no case %s" % (name, case)
    started = time.monotonic()
    if name == "zip":
        globals()["test_" + case](zip_path)
    else:
        with WebRun(zip_path, name, **OPTIONS.get((name, case), {})) as run:
            globals()["test_" + case](run, linux)
    print("e2e web %s %s: passed in %.1f s" % (name, case, time.monotonic() - started))


if __name__ == "__main__":
    main(*sys.argv[1:])
