"""The real program starts under X, runs its frame loop and ends cleanly on SIGTERM."""

import sys

from harness import Game, Session


def main(binary):
    with Session() as session:
        game = Game(session, binary)
        for _ in range(30):
            game.wait_for(lambda line: line.startswith("FPS: "))
        status = game.stop()
        assert status == 0, "exit status %r after SIGTERM" % status
        stderr = game.proc.stderr.read()
        assert stderr == "", "unexpected standard error: %r" % stderr
    print("e2e smoke: 1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
