"""The Windows build, from its zip, under Wine: on a private Xvfb with a
window manager, its sound through a private PulseAudio server (Wine's
winepulse), in a Wine prefix of its own.

    windows_test.py <zip> <prefix template> <Linux build's murkhollow> <test name>
    windows_test.py --list

The zip is unpacked into a folder whose name holds a space and an accent,
and the game started from another folder. The template is a Wine prefix that
the `prefix` case makes once per test run; each case works on a copy of it.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers"))
from cases import main, named
from game import Game, in_new_games, program_folder
from sessions import Session
from waiting import wait_until
from sound_server import LOUD, PulseAudio, rms
from rebuilt_zip import assert_made_again_alike, libraries, version
from view import (GRAY, START, TEXT_ROWS, glyphs, hud_differences, start_faults, wall_columns,
                  wall_mismatches)
from wine import WINE_ENV, WineGame

POSITION = re.compile(r"Player pos: (-?\d+\.\d\d), (-?\d+\.\d\d)$")
# The DLLs that any Windows has, which the executable and its DLLs may import.
SYSTEM_DLLS = {
    "advapi32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "setupapi.dll", "shell32.dll", "user32.dll", "version.dll", "winmm.dll",
    "cfgmgr32.dll",
}
OWN_DLLS = {"sdl2.dll", "sdl2_ttf.dll", "sdl2_mixer.dll"}
TRACKS = ("creepy_music.mp3", "static_sound.mp3")
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def copy_prefix(template, prefix):
    """A prefix of its own, quickly: its 700 MB of Windows DLLs, which Wine
    only reads, are hard links to the template's; the registry, which Wine
    writes, is copied."""
    subprocess.run(["cp", "-al", template, prefix], check=True)
    for name in os.listdir(template):
        if name.endswith(".reg"):
            os.remove(os.path.join(prefix, name))
            shutil.copy2(os.path.join(template, name), os.path.join(prefix, name))


class WineRun:
    """A session, a PulseAudio server, a copy of the Wine prefix and the
    unpacked zip; the game started on demand. The prefix's wineserver is
    stopped at the end."""

    def __init__(self, zip_path, template, screen="1024x768x24"):
        self.session = Session(screen=screen, window_manager=True)
        try:
            self.server = PulseAudio(self.session)
            self.prefix = os.path.join(self.session.folder(), "prefix")
            copy_prefix(template, self.prefix)
            unpacked = os.path.join(self.session.folder(), "Jeux à moi")
            with zipfile.ZipFile(zip_path) as archive:
                archive.extractall(unpacked)
            self.folder = os.path.join(unpacked, "murkhollow-%s" % version())
            self.exe = os.path.join(self.folder, "murkhollow.exe")
        except BaseException:
            self.session.close()
            raise

    def env(self, **extra):
        env = self.server.game_env(WINEPREFIX=self.prefix, **WINE_ENV)
        env.update(extra)
        return env

    def start(self, **extra):
        # Started from elsewhere than its folder: it finds its files itself.
        return WineGame(self.session, self.exe, self.env(**extra), cwd=self.session.folder())

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env(), capture_output=True, timeout=30)
        self.session.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def first_picture(game, width=800, height=600):
    columns = wall_columns(*START, width, height)
    return game.wait_for_picture(
        lambda p: (p.width, p.height) == (width, height) and not wall_mismatches(p, columns),
        timeout=60.0, what="the walls of the start view at %dx%d" % (width, height))


def close_and_expect_zero(game):
    game.close_window()
    status = game.wait_exit(30)
    assert status == 0, "exit status %r after a close request; errors %r" % (status, game.errors)


def test_prefix(_zip, template, _linux):
    """Makes the prefix every other case copies."""
    partial = template + ".new"
    shutil.rmtree(partial, ignore_errors=True)
    env = dict(os.environ, WINEPREFIX=partial, **WINE_ENV)
    env.pop("DISPLAY", None)
    started = time.monotonic()
    subprocess.run(["wine", "wineboot", "-i"], env=env, check=True, capture_output=True,
                   timeout=300)
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=120)
    shutil.rmtree(template, ignore_errors=True)
    os.rename(partial, template)
    print("Wine prefix made in %.1f s" % (time.monotonic() - started))


def test_first_picture(zip_path, template, linux):
    """The first picture, pixel for pixel the Linux build's on the same X
    server: the walls as the view expects them, and the HUD, whose text both
    draw in Liberation Sans (Wine has no Arial; the Linux build's Arial is
    Liberation Sans by fontconfig's choice)."""
    in_new_games(lambda: compare_first_pictures(zip_path, template, linux))


def compare_first_pictures(zip_path, template, linux):
    with WineRun(zip_path, template) as run:
        # The level-1 track is the folder's first, in the order the system
        # lists it: alphabetical under Wine, as on NTFS, and the Linux build,
        # whose order is the file system's, is given the same one alone.
        folder = program_folder(run.session, linux,
                                [os.path.join(os.path.dirname(linux), TRACKS[0])])
        native = Game(run.session, os.path.join(folder, "murkhollow"))
        reference = first_picture(native)
        native.stop()

        game = run.start()
        picture = first_picture(game)
        faults = start_faults(picture)
        assert not faults, faults
        differ = hud_differences(picture, reference)
        assert not differ, "the HUD differs from the Linux build's at %d pixels (x, y, Wine's, " \
            "Linux's), first %r" % (len(differ), differ[:10])
        line = game.wait_for(lambda l: l.startswith("Playing music: "))
        assert line == "Playing music: " + windows_path(run.folder) + "\\creepy_music.mp3", line
        close_and_expect_zero(game)


def windows_path(unix):
    """The path Wine's Z: drive gives a Unix one."""
    return "Z:" + unix.replace("/", "\\")


def test_keys(zip_path, template, _linux):
    """W, A, D, Space and F as X key events, followed through the lines."""
    in_new_games(lambda: play_keys(zip_path, template))


def play_keys(zip_path, template):
    with WineRun(zip_path, template, screen="1280x720x24") as run:
        game = run.start()
        first_picture(game)
        game.key_down("w")
        for _ in range(10):
            line = game.wait_for(lambda l: l.startswith("Player pos: "))
        game.key_up("w")
        game.frame_without("W pressed")
        x, y = map(float, POSITION.match(line).groups())
        assert x > START[0] + 10 and y == START[1], line
        for key, said in (("a", "A pressed"), ("d", "D pressed")):
            game.key_down(key)
            for _ in range(5):
                game.wait_for(lambda l, said=said: l == said)
            game.key_up(key)
            game.frame_without(said)

        # A shot: the bullet count on the HUD falls from its full clip.
        before = game.screenshot()
        game.press("space")
        game.wait_for_picture(lambda p: p.box(20, 50, 420, 80) != before.box(20, 50, 420, 80),
                              20.0, "the HUD's bullet line changing after a shot")

        game.press("f")
        line = game.wait_for(lambda l: l.startswith("Screen mode: "), 30.0)
        assert line == "Screen mode: Fullscreen, Resolution: 1280x720", line
        first_picture_at(game, 1280, 720)
        game.press("f")
        line = game.wait_for(lambda l: l.startswith("Screen mode: "), 30.0)
        assert line == "Screen mode: Windowed, Resolution: 800x600", line
        close_and_expect_zero(game)


def first_picture_at(game, width, height):
    """A picture of this size with walls in it, seen from wherever the
    player now stands. The window may take its new size a moment before a
    frame is drawn into it: a picture of it then is blank."""
    return game.wait_for_picture(
        lambda p: (p.width, p.height) == (width, height) and p.count(GRAY, 0, 180, width, height),
        timeout=30.0, what="a %dx%d picture with walls" % (width, height))


def test_music(zip_path, template, _linux):
    in_new_games(lambda: hear_music(zip_path, template))


def hear_music(zip_path, template):
    with WineRun(zip_path, template) as run:
        game = run.start()
        game.wait_for(lambda l: l.startswith("Playing music: "), 60.0)
        recorder = run.server.recorder()
        try:
            loud = recorder.until_loud(20.0)
            level = rms(recorder.read(1.0))
        finally:
            recorder.stop()
        assert level > LOUD, "the sink's monitor is near silent (RMS %.4f)" % level
        print("the level-1 track through winepulse: RMS %.3f, heard %.1f s after recording began"
              % (level, loud - recorder.started))
        close_and_expect_zero(game)


def test_startup_failure(zip_path, template, _linux):
    """No audio output to open: the line on standard error, the same in a
    message box, and status 1 once the box is dismissed."""
    with WineRun(zip_path, template) as run:
        game = run.start(SDL_AUDIODRIVER="pulseaudio")
        width, height = dismiss_message_box(game)
        assert width < 800, "the window titled Murkhollow is %dx%d, not a message box" % (
            width, height)
        status = game.wait_exit(30)
        assert status == 1, "exit status %r" % status
        wait_until(lambda: game.errors, 5.0, "a line on standard error")
        want = "murkhollow: cannot open the audio output: "
        assert game.errors[0].startswith(want) and len(game.errors) == 1, game.errors
        print("standard error: %r; message box %dx%d" % (game.errors[0], width, height))


def dismiss_message_box(game):
    """Presses Return in the game's message box, once it shows: the window
    titled Murkhollow, focused as soon as it may be (a window being mapped
    refuses the focus), and again until the game has ended. The box's width
    and height."""
    pressed = []  # the box's size, once Return was pressed in it

    def dismissed():
        if pressed and game.proc.poll() is not None:
            return pressed[-1]
        for box in game.session.x("xdotool", "search", "--onlyvisible", "--name", "^Murkhollow$",
                                  check=False).split():
            try:
                focus = subprocess.run(["xdotool", "windowfocus", "--sync", box],
                                       env=game.session.x_env(), capture_output=True, timeout=5.0)
            except subprocess.TimeoutExpired:
                # On a busy machine the focus can be waited for in vain, the
                # box still being mapped: refused, as when xdotool says so.
                continue
            info = game.session.x("xwininfo", "-id", box, check=False)
            size = [re.search(name + r":\s+(\d+)", info) for name in ("Width", "Height")]
            if focus.returncode == 0 and all(size):
                assert pressed or game.proc.poll() is None, \
                    "the game ended before its box was dismissed"
                pressed.append(tuple(int(found.group(1)) for found in size))
                game.session.x("xdotool", "key", "Return")
                try:
                    game.proc.wait(timeout=3.0)
                except subprocess.TimeoutExpired:
                    return None
                return pressed[-1]
        assert pressed or game.proc.poll() is None, \
            "the game ended (status %r) with no message box" % (game.proc.returncode,)
        return None
    return wait_until(dismissed, 60.0, "a message box titled Murkhollow")


def test_zip_contents(zip_path, _template, _linux):
    top = "murkhollow-%s/" % version()
    with zipfile.ZipFile(zip_path) as archive:
        entries = archive.infolist()
        names = [e.filename for e in entries]
        assert names == sorted(names), "entries not sorted"
        for entry in entries:
            assert entry.filename.startswith(top), entry.filename
            assert entry.extra == b"", "extra field in %s" % entry.filename
        files = {n[len(top):] for n in names}
        want = {"murkhollow.exe", "SDL2.dll", "SDL2_ttf.dll", "SDL2_mixer.dll",
                "creepy_music.mp3", "static_sound.mp3", "LiberationSans-Regular.ttf",
                "LICENSE.txt", "README.txt"}
        assert want <= files, "missing: %r" % (want - files)
        licences = {f for f in files if f.startswith("licenses/")}
        for name in ("SDL2", "SDL2_ttf", "SDL2_mixer", "FreeType", "dr_mp3", "mingw-w64-runtime",
                     "gcc-runtime", "LiberationSans"):
            assert "licenses/%s.txt" % name in licences, "no licence of %s" % name
        assert files == want | licences, "unexpected: %r" % (files - want - licences)
        readme = archive.read(top + "README.txt")
        assert b"\r\n" in readme and b"\n" not in readme.replace(b"\r\n", b""), \
            "README.txt has not only CRLF line ends"
        folder = tempfile.mkdtemp(prefix="murk-zip-")
        try:
            archive.extractall(folder)
            imports = {}
            for name in ("murkhollow.exe", "SDL2.dll", "SDL2_ttf.dll", "SDL2_mixer.dll"):
                dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p",
                                       os.path.join(folder, top, name)],
                                      capture_output=True, text=True, check=True).stdout
                imports[name] = {d.lower() for d in re.findall(r"DLL Name: (\S+)", dump)}
                if name == "murkhollow.exe":
                    assert re.search(r"Subsystem\s+00000002", dump), "not a GUI program"
                    check_resources(os.path.join(folder, top, name), folder)
        finally:
            shutil.rmtree(folder)
    for name, dlls in imports.items():
        foreign = dlls - SYSTEM_DLLS - OWN_DLLS
        assert not foreign, "%s imports %r, which Windows does not have" % (name, foreign)
    print("zip: %d bytes, %d entries" % (os.path.getsize(zip_path), len(names)))
    for name, dlls in sorted(imports.items()):
        print("%s imports %s" % (name, ", ".join(sorted(dlls))))


def check_resources(exe, scratch):
    """The icon Explorer shows, at the sizes Windows asks for, and the
    version from the changelog."""
    icon = os.path.join(scratch, "icon.ico")
    subprocess.run(["wrestool", "-x", "--type=14", "-o", icon, exe], check=True)
    sizes = re.findall(r"--width=(\d+) --height=(\d+)",
                       subprocess.run(["icotool", "-l", icon], capture_output=True, text=True,
                                      check=True).stdout)
    assert sorted(int(w) for w, h in sizes if w == h) == [16, 32, 48, 256], sizes
    raw = subprocess.run(["wrestool", "-x", "--raw", "--type=16", exe], capture_output=True,
                         check=True).stdout.decode("utf-16-le", "replace")
    for field in ("FileVersion", "ProductVersion"):
        assert re.search(field + "\0+" + re.escape(version()) + "\0", raw), \
            "no %s %s in the version resource" % (field, version())


def test_font(zip_path, template, _linux):
    """Arial from the Windows fonts folder comes first, the bundled font
    where there is none, and with neither the game does not start."""
    with WineRun(zip_path, template) as run:
        fonts = os.path.join(run.prefix, "drive_c", "windows", "Fonts")
        bundled = os.path.join(run.folder, "LiberationSans-Regular.ttf")
        # A stand-in for Arial, wider than Liberation Sans: the HUD's lines
        # grow longer with it.
        plain = in_new_games(lambda: hud_line_ends(run))
        shutil.copy(DEJAVU, os.path.join(fonts, "arial.ttf"))
        os.rename(bundled, bundled + ".away")
        with_arial = in_new_games(lambda: hud_line_ends(run))
        assert all(a > b for a, b in zip(with_arial, plain)), \
            "the HUD's lines end at %r with the stand-in Arial, at %r without" % (with_arial, plain)
        print("HUD lines end at %r in Liberation Sans, at %r in the stand-in Arial"
              % (plain, with_arial))
        os.remove(os.path.join(fonts, "arial.ttf"))
        game = run.start()
        dismiss_message_box(game)
        assert game.wait_exit(30) == 1
        assert game.errors == ["murkhollow: cannot load the HUD font: neither Arial nor "
                               "LiberationSans-Regular.ttf found"], game.errors


def hud_line_ends(run):
    """Where each HUD text line ends, in the game's first picture."""
    game = run.start()
    picture = first_picture(game)
    ends = [glyphs(picture, top)[-1][1] for top in sorted(TEXT_ROWS.values())]
    close_and_expect_zero(game)
    return ends


def test_zip_reproducible(zip_path, _template, _linux):
    """The zip made again from a copy of the tree elsewhere, in a folder with
    a space in its name, is the same bytes."""
    assert_made_again_alike(
        zip_path, "cmake/mingw-w64-x86_64.cmake",
        ["-DMURK_WINDOWS_LIBRARIES=" + libraries("windows-libraries")], "windows-zip")


# The prefix first: CMake lists the cases in this order, and the others copy
# the prefix it makes.
TESTS = named(globals())

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
