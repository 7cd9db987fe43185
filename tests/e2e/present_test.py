"""The real program presents its software frame straight to the X server,
not through an OpenGL texture drawn by a software rasteriser."""

import sys

from harness import Game, Session


def main(binary):
    with Session() as session:
        game = Game(session, binary)
        for _ in range(10):
            game.wait_for(lambda line: line.startswith("FPS: "))
        with open("/proc/%d/maps" % game.proc.pid) as f:
            libraries = {line.split()[-1] for line in f if "/" in line}
        gl = sorted(path for path in libraries if "dri" in path or "libGL" in path)
        assert not gl, "the frame goes through OpenGL: %r" % gl
        assert game.stop() == 0
    print("e2e present: 1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
