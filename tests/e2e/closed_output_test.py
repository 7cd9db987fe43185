"""The game keeps running when the reader of its standard output goes away."""

import sys
import time

from harness import Game, Session


def main(binary):
    with Session() as session:
        game = Game(session, binary)
        for _ in range(10):
            game.wait_for(lambda line: line.startswith("FPS: "))
        game.proc.stdout.close()  # every later line meets a closed pipe
        time.sleep(2.0)
        assert game.proc.poll() is None, "the game ended with status %r" % game.proc.returncode
        status = game.stop()
        assert status == 0, "exit status %r after SIGTERM" % status
        stderr = game.proc.stderr.read()
        assert stderr == "", "unexpected standard error: %r" % stderr
    print("e2e closed output: 1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
