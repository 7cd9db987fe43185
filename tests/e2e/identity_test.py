"""End-to-end tests of how a desktop knows the game's window: its title, its
class or app_id, its icon and the desktop entry it names, as an X client of
Xvfb and of weston's XWayland, and as a Wayland client of weston.

    identity_test.py <path to murkhollow> <test name>
    identity_test.py --list
"""

import os
import re
import shutil
import subprocess
import sys

from Xlib import Xatom
from Xlib import display as xdisplay

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers"))
from cases import main, named
from game import Game, WestonGame
from sessions import Session, WestonSession
from waiting import wait_until
from playing import assert_exits_cleanly
from view import window_box

TITLE = "Murkhollow"
# murkhollow.desktop's name, for the class, the app_id and the properties
# that name the entry.
ENTRY = "murkhollow"
SVG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                   "murkhollow.svg")


def drawn_icon(size):
    """The desktop's icon drawn at `size` by `size` by the build's own tools,
    as _NET_WM_ICON holds it: one 0xAARRGGBB per pixel, row by row."""
    done = subprocess.run("rsvg-convert --width=%d --height=%d '%s' | pngtopam -alphapam"
                          % (size, size, SVG), shell=True, capture_output=True, check=True)
    header = re.match(rb"P7\nWIDTH (\d+)\nHEIGHT (\d+)\nDEPTH 4\nMAXVAL 255\n"
                      rb"TUPLTYPE RGB_ALPHA\nENDHDR\n", done.stdout)
    assert header, "not an RGBA PAM: %r" % done.stdout[:80]
    body = done.stdout[header.end():]
    return [a << 24 | r << 16 | g << 8 | b
            for r, g, b, a in zip(body[0::4], body[1::4], body[2::4], body[3::4])]


def renamed(session, binary):
    """The game under another file name, which SDL would take for the class
    and app_id if the game left them to it."""
    path = os.path.join(session.folder(), "renamed-game")
    try:
        os.link(binary, path)
    except OSError:
        shutil.copy2(binary, path)
    return path


def shown_window(display, pid):
    """The id of the visible X window of process `pid` on `display`."""
    def find():
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                              env=dict(os.environ, DISPLAY=display), capture_output=True)
        return done.stdout.split()[:1]
    return int(wait_until(find, 20.0, "the game's window on %s" % display)[0])


def assert_x_identity(display, pid):
    """The game's X window carries its title, its class, the name of its
    desktop entry for GNOME and KDE, and the icon drawn from the desktop's."""
    connection = xdisplay.Display(display)
    try:
        window = connection.create_resource_object("window", shown_window(display, pid))

        def prop(name, kind):
            value = window.get_full_property(connection.intern_atom(name), kind)
            return value.value if value else None

        utf8 = connection.intern_atom("UTF8_STRING")
        found = {
            "WM_NAME": window.get_wm_name(),
            "_NET_WM_NAME": (prop("_NET_WM_NAME", utf8) or b"").decode(),
            "WM_CLASS": window.get_wm_class(),
            "_GTK_APPLICATION_ID": (prop("_GTK_APPLICATION_ID", utf8) or b"").decode(),
            "_KDE_NET_WM_DESKTOP_FILE": (prop("_KDE_NET_WM_DESKTOP_FILE", utf8) or b"").decode(),
        }
        want = {"WM_NAME": TITLE, "_NET_WM_NAME": TITLE, "WM_CLASS": (ENTRY, ENTRY),
                "_GTK_APPLICATION_ID": ENTRY, "_KDE_NET_WM_DESKTOP_FILE": ENTRY}
        assert found == want, "the window's properties: %r, not %r" % (found, want)

        icon = prop("_NET_WM_ICON", Xatom.CARDINAL)
        assert icon is not None, "the window has no _NET_WM_ICON"
        width, height, pixels = icon[0], icon[1], list(icon[2:])
        assert width == height >= 32 and len(pixels) == width * height, \
            "a %dx%d icon of %d pixels" % (width, height, len(pixels))
        drawn = drawn_icon(width)
        differ = [(i % width, i // width, "%08x" % got, "%08x" % want)
                  for i, (got, want) in enumerate(zip(pixels, drawn)) if got != want]
        assert not differ, "the icon differs from %s at (x, y, got, want) %r" % (SVG, differ[:5])
    finally:
        connection.close()


def test_x11(binary):
    with Session() as session:
        game = Game(session, renamed(session, binary))
        assert_x_identity(session.display, game.proc.pid)
        assert_exits_cleanly(game)


def test_xwayland(binary):
    with WestonSession(xwayland=True) as session:
        game = WestonGame(session, renamed(session, binary), window_box)
        assert_x_identity(session.xwayland, game.proc.pid)
        assert_exits_cleanly(game)


def test_wayland(binary):
    """What the game asks of weston for its toplevel window, as libwayland
    logs each request."""
    # "xdg_toplevel@12.set_title(...)"; libwayland 1.23 (Debian 13) writes
    # "xdg_toplevel#12".
    request = re.compile(r" -> xdg_toplevel[@#]\d+\.(set_title|set_app_id)\(\"(.*)\"\)$")
    with WestonSession() as session:
        game = WestonGame(session, renamed(session, binary), window_box,
                          session.env(SDL_VIDEODRIVER="wayland", WAYLAND_DEBUG="client"))
        # The frame is shown only once the toplevel is made and configured.
        game.wait_for_picture(lambda _: True, what="the game's window in weston's output")
        asked = {}
        for match in filter(None, map(request.search, list(game.errors))):
            asked.setdefault(match.group(1), set()).add(match.group(2))
        assert asked == {"set_title": {TITLE}, "set_app_id": {ENTRY}}, \
            "the toplevel's title and app_id: %r" % asked
        assert game.stop() == 0


TESTS = named(globals())

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
