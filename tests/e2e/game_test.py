"""End-to-end tests: the built game under a real X server, driven by real key
events, watched through its standard output, screenshots of its window and
the sound it writes through SDL's disk audio driver.

    game_test.py <path to murkhollow> <test name>
    game_test.py --list

Each test is one ctest test, so that ctest can run them side by side.
"""

import array
import math
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers"))
from cases import main, named
from game import Game, in_new_games, program_folder
from sessions import Session
from waiting import wait_until
from playing import (TRACKS, assert_exits_cleanly, assert_fails_to_start, assert_fired_once,
                     assert_shots, bullet_count, first_picture, parse_positions, wait_for_shots,
                     wait_for_window)
from view import (GRAY, RED, START, TEXT_ROWS, YELLOW, heading_seen, hud_faults, run_of,
                  shot_indicator, wall_columns, wall_mismatches)

NO_TRACKS = "No .mp3 or .wav files found in Murkhollow folder"
# One second of the mixer's output: 44,100 frames of two 16-bit samples.
SECOND_OF_SOUND = 44100 * 2 * 2


def test_first_picture(binary):
    with Session() as session:
        game = Game(session, binary)
        wait_for_window(game, None, None, 800, 600)
        columns = wall_columns(*START, 800, 600)
        # Ray 30 looks straight ahead and meets the pillar at column 8 after
        # 288 units: a column 72.9 pixels high, left 390, top 264, width 13.
        assert columns[30] == (390, 403, (264, 337), GRAY), columns[30]
        picture = game.wait_for_picture(lambda p: p.count(GRAY, 0, 180, 800, 600) > 0,
                                        what="any wall")
        assert (picture.width, picture.height) == (800, 600)
        faults = wall_mismatches(picture, columns)
        assert not faults, "walls differ from the start view at (x, y, got, want): %r" % faults
        for x in range(390, 403):
            assert run_of(picture, x, GRAY, 180) == (264, 337), \
                "column 30 at x %d covers rows %r" % (x, run_of(picture, x, GRAY, 180))
        faults = hud_faults(picture)
        assert not faults, faults
        assert_exits_cleanly(game)


def test_walking(binary):
    with Session() as session:
        game = Game(session, binary)
        first_picture(game)
        mark = len(game.lines)
        game.key_down("w")
        for _ in range(30):
            game.wait_for(lambda line: line.startswith("Player pos: "))
        game.key_up("w")
        game.frame_without("W pressed")
        lines = game.lines[mark:]
        positions = parse_positions(lines)
        # Every step is announced by the key line of its frame.
        for i, line in enumerate(lines):
            if line.startswith("Player pos: "):
                assert i > 0 and lines[i - 1] == "W pressed", "position line without W: %r" % lines
        assert lines.count("W pressed") >= len(positions) >= 30
        x0 = START[0]
        for x, y in positions:
            assert y == 224.0, "walking east changed y: %r" % positions
            # Each step is 150 units/s times dt, and dt is whole milliseconds.
            ms = (x - x0) / 0.15
            assert abs(ms - round(ms)) * 0.15 <= 0.0101 and 0 <= round(ms) <= 250, \
                "step %.2f -> %.2f is not 150 x k/1000 for a whole k" % (x0, x)
            x0 = x
        # The loop is capped at 60 frames a second. A machine busy with other
        # work may hold a frame back and the clock then catches up with
        # shorter ones, so single frames say little; on average they cannot
        # come sooner than the cap allows (16.7 ms, the clock's whole
        # milliseconds carrying their remainders), less the part of a frame
        # that they may catch up on for one held back just before them.
        steps = [round((b[0] - a[0]) / 0.15) for a, b in zip([START[:2]] + positions, positions)]
        assert sum(steps) / len(steps) >= 15.5, "frames shorter than the cap (ms): %r" % steps
        x, y = positions[-1]
        assert x > START[0] + 30 * 2.0, "too little progress: %r" % positions

        # Closer to the pillar ahead, the middle column stands taller.
        want = wall_columns(x, y, 0.0, 800, 600)[30][2]
        after = game.wait_for_picture(
            lambda p: (run_of(p, 396, GRAY, 180) or (0, 0))[0] < 264, what="a taller middle column")
        got = run_of(after, 396, GRAY, 180)
        assert abs(got[0] - want[0]) <= 1 and abs(got[1] - want[1]) <= 1, \
            "middle column rows %r, expected about %r at x %.2f" % (got, want, x)

        # D turns the view, without moving the player.
        mark = len(game.lines)
        game.key_down("d")
        for _ in range(10):
            game.wait_for(lambda line: line == "D pressed")
        game.key_up("d")
        game.frame_without("D pressed")
        assert not parse_positions(game.lines[mark:]), "turning moved the player"
        turned = game.screenshot()
        changed = sum(1 for y in range(180, 600) for a, b in zip(turned.row(y), after.row(y))
                      if a != b)
        assert changed > 2000, "the view hardly changed on turning (%d pixels)" % changed
        assert_exits_cleanly(game)


def test_pillar_stops_walk(binary):
    with Session() as session:
        game = Game(session, binary)
        game.window()
        # Turn to face north: 2 radians a second for pi/4 seconds. Anything
        # within half a radian of north still walks into the pillar at (3, 2).
        # A loaded machine lets go of the key late, so the heading is read
        # back from the picture and put right with the other key.
        heading, key = START[2], "a"
        for _ in range(4):
            game.key_down(key)
            game.wait_for(lambda line, key=key: line == key.upper() + " pressed")
            turn_end = time.monotonic() + abs(heading + math.pi / 2) / 2 - 1 / 60
            wait_until(lambda: time.monotonic() >= turn_end, 5.0, "the turn")
            game.key_up(key)
            game.frame_without(key.upper() + " pressed")
            heading = heading_seen(game.screenshot(), *START[:2], -math.pi, 0.0)
            if abs(heading + math.pi / 2) < 0.3:
                break
            key = "d" if heading < -math.pi / 2 else "a"

        mark = len(game.lines)
        game.key_down("w")
        blocked = 0
        seen_step = False
        deadline = time.monotonic() + 20.0
        while blocked < 20:  # frames with W held and no step since the last one
            line = game.wait_for(lambda l: l == "W pressed" or l.startswith("Player pos: "),
                                 max(0.1, deadline - time.monotonic()))
            if line.startswith("Player pos: "):
                seen_step, blocked = True, 0
                y = parse_positions([line])[0][1]
                assert y >= 208.0, "walked into the pillar: %r" % line
            elif seen_step:
                blocked += 1
        game.key_up("w")
        positions = parse_positions(game.lines[mark:])
        assert len(positions) >= 3, "the player hardly walked: %r" % positions
        ys = [y for _, y in positions]
        # A frame right after a late one can be 0 ms long: a step of 0.
        assert all(b <= a for a, b in zip(ys, ys[1:])) and ys[-1] < ys[0], \
            "not walking north: %r" % positions
        heading = math.atan2(positions[-1][1] - positions[0][1], positions[-1][0] - positions[0][0])
        assert abs(heading + math.pi / 2) < 0.5, "heading %.2f is not north" % heading
        # The probe 16 units ahead must stay out of the pillar, whose south
        # face is y = 192: the last accepted step is the one just before it.
        x, y = positions[-1]
        assert 208.0 <= y < 208.0 + 150 * 0.025, "stopped at y %.2f" % y
        assert_exits_cleanly(game)


def test_shots(binary):
    in_new_games(lambda: play_shots(binary))


def play_shots(binary):
    with Session() as session:
        game = Game(session, binary)
        start = first_picture(game)
        bullets_show = bullet_count(start)
        assert not bullets_show(1)(start) and not bullets_show(3)(start), \
            "the count 0 looks like a 1 or a 3"

        assert shot_indicator(start) == 0, "red at the screen centre before any shot"

        # Aim a little left of straight ahead, where the shots fly for a few
        # seconds before any wall: both pictures below must show every shot.
        game.key_down("a")
        for _ in range(5):
            game.wait_for(lambda line: line == "A pressed")
        game.key_up("a")
        game.frames(3)

        # Hold Space while the X server repeats the key: still one shot.
        xev = session.spawn(["stdbuf", "-oL", "xev", "-id", game.window(), "-event", "keyboard"],
                            env=session.x_env(), stdout=subprocess.PIPE, text=True)
        presses = []
        threading.Thread(target=lambda: presses.extend(
            line for line in xev.stdout if "(keysym 0x20, space)" in line), daemon=True).start()
        game.key_down("space")
        wait_for_shots(game, lambda p: bullets_show(1)(p) and shot_indicator(p) >= 10,
                       "one shot in flight")
        wait_until(lambda: len(presses) >= 15, 10.0, "the X server repeating the held Space")
        game.frames(3)
        held = game.screenshot()
        game.key_up("space")
        assert_fired_once(held, bullets_show)
        assert_shots(held, shot_indicator(held) >= 10, "no shot indicator from the screen centre")

        # Two quick presses are two more shots.
        game.press("space", "space")
        wait_for_shots(game, bullets_show(3), "Bullets: 3 after two more presses", 5.0)
        assert_exits_cleanly(game)


def test_full_screen(binary):
    with Session(screen="1280x720x24", window_manager=True) as session:
        game = Game(session, binary)
        first_picture(game)
        wait_for_window(game, None, None, 800, 600)

        # Held F: the X server repeats the key, yet the mode switches once.
        game.key_down("f")
        line = game.wait_for(lambda l: l.startswith("Screen mode: "))
        assert line == "Screen mode: Fullscreen, Resolution: 1280x720", line
        game.frames(20)
        game.key_up("f")
        wait_for_window(game, 0, 0, 1280, 720)  # covering the screen
        # 1280 / 60 leaves 21-pixel columns and a black strip of 20 on the right.
        first_picture(game, 1280, 720)

        game.press("f")
        line = game.wait_for(lambda l: l.startswith("Screen mode: "))
        assert line == "Screen mode: Windowed, Resolution: 800x600", line
        wait_for_window(game, None, None, 800, 600)
        first_picture(game)
        game.frames(10)
        switches = [l for l in game.lines if l.startswith("Screen mode: ")]
        assert len(switches) == 2, "mode switches: %r" % switches
        assert_exits_cleanly(game)


def test_resized(binary):
    """A window whose size changes after the game took its surface (a window
    manager's doing, or a compositor answering a switch of mode late) goes
    on showing frames, drawn at its new size."""
    with Session() as session:
        game = Game(session, binary)
        first_picture(game)
        session.x("xdotool", "windowsize", game.window(), "640", "480")
        first_picture(game, 640, 480)
        assert_exits_cleanly(game)


def test_death(binary):
    with Session() as session:
        game = Game(session, binary)
        start = time.monotonic()
        first_picture(game)
        bar = []  # red pixels on one row of the health bar, now and then
        while game.proc.poll() is None and time.monotonic() - start < 100:
            try:
                picture = game.screenshot()
                bar.append(picture.count(RED, 20, 30, 220, 31))
                game.frames(30)
            except AssertionError as error:
                # The window goes a moment before the process does: a
                # screenshot that fails then is the death being seen.
                try:
                    game.proc.wait(timeout=5.0)
                except subprocess.TimeoutExpired:
                    raise error from None
        assert game.proc.poll() is not None, "still alive after 100 s of standing still"
        status = game.wait_exit(10.0)
        seconds = time.monotonic() - start
        assert status == 0, "exit status %r at death" % status
        assert game.errors == [], "unexpected standard error: %r" % game.errors
        assert not parse_positions(game.lines), "the player moved"
        assert bar and bar[0] == 196 and min(bar) < 196, "health bar widths: %r" % bar
        print("died after %.1f s" % seconds)


def test_sigterm(binary):
    with Session() as session:
        game = Game(session, binary)
        game.frames(30)
        assert_exits_cleanly(game)


def test_lines_flushed(binary):
    """Each line is out before the frame that wrote it is shown: a game
    killed outright right after showing a step has already reported it."""
    with Session() as session:
        game = Game(session, binary)
        first_picture(game)
        game.key_down("w")
        game.wait_for_picture(lambda p: (run_of(p, 396, GRAY, 180) or (0, 0))[0] < 264,
                              what="a step forward")
        game.proc.kill()
        game.wait_exit(10.0)
        assert "W pressed" in game.lines and parse_positions(game.lines), \
            "lines lost when the game was killed: %r" % game.lines[-5:]


def sound(path, seconds, start=0):
    """Seconds of the disk driver's output from byte `start` on, once it
    holds them."""
    size = int(SECOND_OF_SOUND * seconds)
    wait_until(lambda: os.path.exists(path) and os.path.getsize(path) >= start + size, 20.0,
               "%.1f s of sound in %s" % (seconds, path))
    samples = array.array("h")
    with open(path, "rb") as f:
        f.seek(start)
        samples.frombytes(f.read(size))
    return samples


def sound_written(path):
    """How much of the disk driver's output there is, in whole stereo samples."""
    return os.path.getsize(path) // 4 * 4 if os.path.exists(path) else 0


def test_music(binary):
    with Session() as session:
        folder = program_folder(session, binary,
                                [os.path.join(os.path.dirname(binary), t) for t in TRACKS])
        listed = [name for name in os.listdir(folder) if name.endswith((".mp3", ".wav"))]
        output = os.path.join(session.folder(), "sound.raw")
        game = Game(session, os.path.join(folder, "murkhollow"),
                    session.env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=output))
        line = game.wait_for(lambda l: not l.startswith("FPS: "))
        # The output opens before the window and the track starts after it:
        # what the driver wrote until the track's line is start-up's silence,
        # which lasts longer than a second on a busy machine under SDL 3.
        started = sound_written(output)
        # Level 1 plays the first track the folder listing gives.
        assert line == "Playing music: " + os.path.join(folder, listed[0]), line
        samples = sound(output, 1.0, started)
        peak = max(map(abs, samples))
        assert peak > 1000, "the first second of the track is near silent (peak %d)" % peak
        assert_exits_cleanly(game)


def test_music_missing(binary):
    with Session() as session:
        folder = program_folder(session, binary)
        output = os.path.join(session.folder(), "sound.raw")
        game = Game(session, os.path.join(folder, "murkhollow"),
                    session.env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=output))
        line = game.wait_for(lambda l: not l.startswith("FPS: "))
        assert line == NO_TRACKS, line
        top = TEXT_ROWS["music"]
        picture = game.wait_for_picture(lambda p: p.count(RED, 20, top, 700, top + 30) >= 20,
                                        what="the music error in red")
        assert picture.count(YELLOW, 0, top, 800, top + 30) == 0, "yellow on the music line"
        assert picture.count(RED, 0, top, 20, top + 30) == 0, "red left of x 20"
        game.frames(30)  # the game runs on
        samples = sound(output, 0.5)
        assert not any(samples), "sound without a track"
        assert_exits_cleanly(game)


def test_music_fifo(binary):
    """A named pipe under the level-1 track's name, which no one writes to, is
    refused unopened: the game starts, draws its first picture and plays on
    in silence."""
    with Session() as session:
        folder = program_folder(session, binary)
        os.mkfifo(os.path.join(folder, TRACKS[0]))
        output = os.path.join(session.folder(), "sound.raw")
        game = Game(session, os.path.join(folder, "murkhollow"),
                    session.env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=output))
        line = game.wait_for(lambda l: not l.startswith("FPS: "))
        assert line == "Error loading '%s': not a regular file" % TRACKS[0], line
        first_picture(game)
        game.frames(30)  # the game runs on
        samples = sound(output, 0.5)
        assert not any(samples), "sound without a track"
        assert_exits_cleanly(game)


def unused_display():
    sockets = open("/proc/net/unix").read()
    for number in range(400, 1000):
        if (not os.path.exists("/tmp/.X%d-lock" % number)
                and not os.path.exists("/tmp/.X11-unix/X%d" % number)
                and "/tmp/.X11-unix/X%d\n" % number not in sockets):
            return ":%d" % number
    raise RuntimeError("no unused display number")


def test_startup_failures(binary):
    with Session() as session:
        # A login session has a runtime folder; without one libwayland adds
        # its own complaint when SDL looks for a Wayland display.
        runtime = session.folder()
        base = session.env(XDG_RUNTIME_DIR=runtime)
        no_display = dict(base)
        del no_display["DISPLAY"]
        # A fontconfig set-up that knows no font at all.
        fonts = os.path.join(runtime, "fonts.conf")
        with open(fonts, "w") as f:
            f.write('<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n'
                    % os.path.join(runtime, "font-cache"))
        cases = [
            ("no display", no_display, "window"),
            ("a dead display", dict(base, DISPLAY=unused_display()), "window"),
            ("no usable audio driver", dict(base, SDL_AUDIODRIVER="nonexistent"), "audio"),
            ("no font at all", dict(base, FONTCONFIG_FILE=fonts), "font"),
        ]
        for name, env, what in cases:
            assert_fails_to_start(session, binary, env, name, what)


def test_closed_output(binary):
    """The game keeps running when the reader of its standard output goes away."""
    with Session() as session:
        game = Game(session, binary)
        game.frames(10)
        game.proc.stdout.close()  # every later line meets a closed pipe
        started = time.monotonic()
        while time.monotonic() - started < 2.0:
            assert game.proc.poll() is None, "the game ended with status %r" % game.proc.returncode
            time.sleep(0.1)
        assert_exits_cleanly(game)


def test_present(binary):
    """The software frame goes straight to the X server, not through an
    OpenGL texture drawn by a software rasteriser."""
    with Session() as session:
        game = Game(session, binary)
        game.frames(10)
        with open("/proc/%d/maps" % game.proc.pid) as f:
            libraries = {line.split()[-1] for line in f if "/" in line}
        gl = sorted(path for path in libraries if "dri" in path or "libGL" in path)
        assert not gl, "the frame goes through OpenGL: %r" % gl
        assert_exits_cleanly(game)


TESTS = named(globals())

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
