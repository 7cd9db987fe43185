"""The Windows build's game under Wine, for the Windows tests and
tools/measure-frames alike."""

import subprocess

from game import Game

# No Mono or Gecko installer offered on a new prefix, and none of Wine's
# debugging output among the game's.
WINE_ENV = {"WINEDLLOVERRIDES": "mscoree,mshtml=", "WINEDEBUG": "-all"}


class WineGame(Game):
    """The game under Wine. Its window is found by its title, and a close
    request goes through Wine's taskkill, as Windows' own would."""

    def __init__(self, session, exe, env, cwd):
        self.wine_env = env
        super().__init__(session, ["wine", exe], env=env, cwd=cwd)

    def _window_search(self):
        # Wine's process on the X display is not the one started here.
        return ["--name", "^Murkhollow$"]

    def close_window(self):
        subprocess.run(["wine", "taskkill", "/im", "murkhollow.exe"], env=self.wine_env,
                       capture_output=True, timeout=30)
