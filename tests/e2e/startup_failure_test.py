"""A start-up that cannot get a display, an audio output or any font ends at
once with one line on standard error naming what failed, a non-zero status,
and nothing else: no frame, and (in the sanitized tree) no leak report."""

import os
import subprocess
import sys
import tempfile

from harness import Session

EMPTY_FONT_CONFIG = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>%s</cachedir></fontconfig>
"""


def run(binary, env):
    env = dict(env)
    preload = env.pop("MURK_GAME_PRELOAD", "")
    if preload:
        env["LD_PRELOAD"] = preload
    proc = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=60)
    return proc.returncode, proc.stdout, proc.stderr


def main(binary):
    failures = []
    with tempfile.TemporaryDirectory() as scratch, Session() as session:
        fonts = os.path.join(scratch, "fonts.conf")
        with open(fonts, "w") as f:
            f.write(EMPTY_FONT_CONFIG % os.path.join(scratch, "cache"))
        # A desktop session always has a runtime folder; without one the
        # Wayland client library would print a complaint of its own.
        no_display = {k: v for k, v in os.environ.items()
                      if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        no_display.update(SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=scratch)
        cases = [
            ("no display", no_display, "murkhollow: cannot open the window: "),
            ("no audio output", session.env(SDL_AUDIODRIVER="no-such-driver"),
             "murkhollow: cannot open the audio output: "),
            ("no font at all", session.env(FONTCONFIG_FILE=fonts),
             "murkhollow: cannot load the HUD font: "),
        ]
        for name, env, prefix in cases:
            status, out, err = run(binary, env)
            lines = err.splitlines()
            if status == 0 or len(lines) != 1 or not lines[0].startswith(prefix) or out:
                failures.append("%s: status %r, stdout %r, stderr %r" % (name, status, out, err))
    for failure in failures:
        print("FAIL " + failure)
    print("e2e start-up failures: %d passed, %d failed" % (len(cases) - len(failures),
                                                          len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
