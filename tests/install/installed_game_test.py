"""The game finds its tracks from where its executable lives, never from the
current directory: installed (started the way the menu starts it), after the
installed tree is moved elsewhere, and in the build tree.

Usage: installed_game_test.py CMAKE BUILD_DIR
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "helpers"))

from game import Game  # noqa: E402
from sessions import Session  # noqa: E402
from installing import desktop_entry, exec_argv, first_listed_track, install  # noqa: E402


def plays_from(session, argv, folder, cwd):
    """Starts the game and waits for its level-1 track to be played from folder."""
    expected = "Playing music: " + os.path.join(folder, first_listed_track(folder))
    assert len(argv) == 1, "the game takes no arguments: %r" % argv
    game = Game(session, argv[0], cwd=cwd)
    try:
        # The level-1 track starts before the first frame: its line, or its
        # failure's, is the first that is not a frame rate.
        line = game.wait_for(lambda line: not line.startswith("FPS: "))
        assert line == expected, "%s played %r, expected %r" % (argv, line, expected)
        status = game.stop()
        assert status == 0, "exit status %r after SIGTERM" % status
    finally:
        if game.proc.poll() is None:
            game.proc.kill()


def main(cmake, build):
    build = os.path.realpath(build)
    # A space in the prefix, so that the menu entry's quoting is exercised too.
    with tempfile.TemporaryDirectory(prefix="murk-e2e-") as tmp, Session() as session:
        tmp = os.path.realpath(tmp)
        elsewhere = os.path.join(tmp, "elsewhere")
        os.mkdir(elsewhere)

        prefix = os.path.join(tmp, "installed game")
        install(cmake, build, prefix)
        entry = desktop_entry(os.path.join(prefix, "share/applications/murkhollow.desktop"))
        plays_from(session, exec_argv(entry), os.path.join(prefix, "share/games/murkhollow"),
                   elsewhere)

        moved = os.path.join(tmp, "moved")
        shutil.move(prefix, moved)
        plays_from(session, [os.path.join(moved, "games/murkhollow")],
                   os.path.join(moved, "share/games/murkhollow"), elsewhere)

        plays_from(session, [os.path.join(build, "murkhollow")], build, elsewhere)
    print("installed game: 3 passed, 0 failed")


if __name__ == "__main__":
    main(*sys.argv[1:])
