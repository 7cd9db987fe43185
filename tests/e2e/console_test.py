"""End-to-end test of the built game on the Linux console without a desktop:
SDL's KMSDRM driver on a virtio-gpu card in a QEMU guest (see
console_guest.py), keys from the guest's PS/2 keyboard, screenshots of what
the card shows. One boot serves every step: the frame rates of the game and
of the simplest client beside it (printed, not judged), the first picture,
Space, W and F, and the French keyboard layout.

    console_test.py <path to murkhollow> <path to dumb-flip> console
    console_test.py --list
"""

import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers"))
from cases import main, named
from console_guest import Guest, guest_folder
from pictures import ScreenshotError
from playing import (TRACKS, assert_exits_cleanly, bullet_count, first_picture, parse_positions,
                     wait_for_shots)
from view import START, hud_faults, shot_indicator, window_box

GAME = "/mnt/game/murkhollow"
CLIENT = "/mnt/game/dumb-flip"
CONSOLE = {"SDL_VIDEODRIVER": "KMSDRM", "SDL_AUDIODRIVER": "dummy"}
SECONDS = 10.0


def share(folder, *files):
    """Links (or copies) the files into the folder that the guest mounts."""
    for source in files:
        target = os.path.join(folder, os.path.basename(source))
        try:
            os.link(source, target)
        except OSError:
            with open(source, "rb") as f, open(target, "wb") as g:
                g.write(f.read())
            os.chmod(target, os.stat(source).st_mode)


def start_game(guest):
    """The game on the console, once it has run a few frames: under TCG its
    start takes seconds. MURK_CONSOLE_ENV adds VAR=VALUE settings, to try
    one of SDL's, say."""
    extra = dict(word.split("=", 1) for word in os.environ.get("MURK_CONSOLE_ENV", "").split())
    game = guest.start([GAME], dict(CONSOLE, **extra))
    game.frames(3, 120.0)
    return game


def card_mode(guest):
    """The card's preferred mode, (width, height): the first that its
    connector lists."""
    first = guest.run("cat /sys/class/drm/card0-*/modes").split()[0]
    width, height = first.split("x")
    return int(width), int(height)


def window_shot(guest):
    """A screenshot of the game's 800 by 600 picture, wherever on the screen
    it is (centred on a larger mode, say), found by its health frame."""
    def shot():
        picture = guest.screenshot()
        box = window_box(picture)
        if box is None or box[2:] != (800, 600):
            colours = set(picture.pixels)
            raise ScreenshotError("no whole 800x600 picture on the %dx%d screen (box %r%s)" % (
                picture.width, picture.height, box,
                ", the screen all #%06x" % colours.pop() if len(colours) == 1 else ""))
        return picture.crop(*box)
    return shot


def switch(game, mode, width, height):
    game.press("f")
    line = game.wait_for(lambda l: l.startswith("Screen mode: "), 30.0)
    assert line == "Screen mode: %s, Resolution: %dx%d" % (mode, width, height), line


def walks(game, qcode, steps=3):
    """Holds the key until the player has taken `steps` steps east, each
    after a "W pressed" line of its frame; returns where the player stopped
    (x, y, heading)."""
    mark = len(game.lines)
    game.key_down(qcode)
    try:
        for _ in range(steps):
            game.wait_for(lambda line: line.startswith("Player pos: "), 20.0)
    except AssertionError as error:
        raise AssertionError("qcode %s held: no walk (%s)" % (qcode, error)) from None
    game.key_up(qcode)
    game.frame_without("W pressed", 20.0)
    lines = game.lines[mark:]
    for i, line in enumerate(lines):
        if line.startswith("Player pos: "):
            assert i > 0 and lines[i - 1] == "W pressed", "a step without W: %r" % lines
    positions = parse_positions(lines)
    assert all(y == START[1] for _, y in positions) and positions[-1][0] > START[0], \
        "not walking east: %r" % positions
    return positions[-1] + (START[2],)


def stands(game, qcode):
    """Holds the key, and then D, which turns on QWERTY and AZERTY alike, as
    a witness: keys arrive in order, so while D's line shows, the key is
    held too. No frame may walk."""
    mark = len(game.lines)
    game.key_down(qcode)
    game.key_down("d")
    for _ in range(5):
        game.wait_for(lambda line: line == "D pressed", 20.0)
    game.key_up("d")
    game.key_up(qcode)
    game.frame_without("D pressed", 20.0)
    walked = [l for l in game.lines[mark:] if l == "W pressed" or l.startswith("Player pos: ")]
    assert not walked, "qcode %s walked: %r" % (qcode, walked[:4])


def play(guest, mode):
    """The first picture, a shot, a walk, and full screen and back."""
    game = start_game(guest)
    shot = window_shot(guest)
    start = first_picture(game, shot=shot)
    faults = hud_faults(start)
    assert not faults, faults
    assert shot_indicator(start) == 0, "red at the screen centre before any shot"

    bullets_show = bullet_count(start)
    game.press("spc")
    wait_for_shots(game, lambda p: bullets_show(1)(p) and shot_indicator(p) >= 10,
                   "one shot in flight", 30.0)

    at = walks(game, "w")

    # Full screen draws the view at the card's mode, which fills the screen.
    switch(game, "Fullscreen", *mode)
    first_picture(game, *mode, at=at)
    switch(game, "Windowed", 800, 600)
    first_picture(game, shot=shot, at=at)
    assert_exits_cleanly(game)


def cpu_clock(guest, pid):
    """(processor seconds the process has used, the guest's uptime)."""
    status, out = guest.call("getconf CLK_TCK; cat /proc/%d/stat /proc/uptime" % pid)
    game = guest.game
    assert status == 0, "the game's process is gone (status %r, last lines %r)" % (
        game.proc.wait(10.0), game.lines[-5:])
    ticks, stat, uptime = out.splitlines()
    fields = stat[stat.rindex(")") + 2:].split()
    # utime and stime, the 14th and 15th fields of the whole line.
    return (int(fields[11]) + int(fields[12])) / int(ticks), float(uptime.split()[0])


def game_rates(guest, game):
    """(frames per second, % of one processor) of the running game over
    SECONDS: its frames counted by the FPS lines that arrive in that time on
    the host's clock, its processor time over the guest's own clock, as each
    question to the guest takes a while."""
    used, since = cpu_clock(guest, game.proc.pid)
    start = time.monotonic()
    time.sleep(SECONDS)
    end = time.monotonic()
    used_now, now = cpu_clock(guest, game.proc.pid)
    frames = sum(1 for line, stamp in zip(game.lines, game.stamps)
                 if start <= stamp < end and line.startswith("FPS: "))
    return frames / (end - start), 100.0 * (used_now - used) / (now - since)


def client_rates(guest, size=""):
    """(frames per second, % of one processor) of the simplest client over
    SECONDS, with bash's own count of its processor time."""
    out = guest.run("start=$(cut -d' ' -f1 /proc/uptime); %s %d %s; end=$(cut -d' ' -f1 "
                    "/proc/uptime); times; echo $start $end" % (CLIENT, SECONDS, size),
                    timeout=SECONDS + 60)
    frames = re.search(r"Frames: \d+ in [\d.]+ s, ([\d.]+) per second", out)
    assert frames, "dumb-flip said %r" % out
    times = re.findall(r"(\d+)m([\d.]+)s", out.splitlines()[-2])
    used = sum(int(m) * 60 + float(s) for m, s in times)
    start, end = map(float, out.splitlines()[-1].split())
    return float(frames.group(1)), 100.0 * used / (end - start)


def measure(guest, mode):
    full = "%dx%d" % mode
    rows = []
    # A new game for each, as the monsters may kill the player in a longer one.
    game = start_game(guest)
    rows.append(("game, windowed 800x600",) + game_rates(guest, game))
    assert_exits_cleanly(game)
    game = start_game(guest)
    switch(game, "Fullscreen", *mode)
    game.frames(3, 30.0)
    rows.append(("game, full screen " + full,) + game_rates(guest, game))
    assert_exits_cleanly(game)
    rows.append(("dumb-flip 800x600",) + client_rates(guest, "800x600"))
    rows.append(("dumb-flip " + full,) + client_rates(guest))
    print("%-32s %12s %12s" % ("over %.0f s" % SECONDS, "frames/s", "processor %"))
    for name, fps, cpu in rows:
        print("%-32s %12.1f %12.0f" % (name, fps, cpu))


def french(guest):
    """The console's keyboard in French AZERTY: the key that types w there
    (where QWERTY has z) walks, the one that types z does not."""
    guest.run("sed -i 's/^XKBLAYOUT=.*/XKBLAYOUT=\"fr\"/; s/^XKBVARIANT=.*/XKBVARIANT=\"\"/' "
              "/etc/default/keyboard && setupcon -k --force")
    # Key 44, QWERTY's z, now types w; key 17, QWERTY's w, types z.
    keys = guest.run("dumpkeys -1 | grep -E '^plain\\s+keycode +(17|44) = '")
    assert re.search(r"keycode +44 = \+?w\b", keys) and re.search(r"keycode +17 = \+?z\b", keys), \
        "the console's keymap is not AZERTY: %r" % keys
    game = start_game(guest)
    walks(game, "z")
    stands(game, "w")
    assert_exits_cleanly(game)


def test_console(binary, client):
    """Every step in one boot of the guest, which takes the most of the time."""
    folder = os.path.dirname(os.path.abspath(binary))
    image = guest_folder(binary, client)
    with tempfile.TemporaryDirectory(prefix="murk-console-share-") as shared:
        share(shared, binary, client, *(os.path.join(folder, t) for t in TRACKS))
        with Guest(image, share=shared) as guest:
            mode = card_mode(guest)
            print("console: the card's mode is %dx%d" % mode)
            # The measurement first, so that its numbers show whatever fails after.
            steps = (("measure", measure), ("play", play), ("french", lambda g, _: french(g)))
            for name, step in steps:
                step_started = time.monotonic()
                step(guest, mode)
                print("console: %s passed in %.1f s" % (name, time.monotonic() - step_started),
                      flush=True)


TESTS = named(globals())

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
