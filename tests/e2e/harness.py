"""Runs the real game under a private X server for the end-to-end tests.

Everything started here is stopped again, even when a test fails: the X
server, the game and anything else registered with the Session.
"""

import os
import queue
import signal
import subprocess
import threading
import time


class Session:
    def __init__(self, screen="1920x1080x24"):
        self._procs = []
        read_end, write_end = os.pipe()
        # -displayfd lets the server pick a free display and tell us which.
        self.xvfb = self.spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def spawn(self, argv, **kwargs):
        proc = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self._procs.append(proc)
        return proc

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        env.update(extra)
        return env

    def close(self):
        for proc in reversed(self._procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Game:
    """The game's process with its standard output read line by line."""

    def __init__(self, session, binary, env=None, cwd=None):
        env = dict(env or session.env())
        # The sanitized tree names libraries to preload into the game alone
        # (see cmake/sanitize.cmake); the other programs started here go without.
        preload = env.pop("MURK_GAME_PRELOAD", "")
        if preload:
            env["LD_PRELOAD"] = preload
        self.proc = session.spawn([binary], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=env, cwd=cwd, text=True)
        self.lines = []
        self._queue = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self._queue.put(line.rstrip("\n"))
        self._queue.put(None)

    def wait_for(self, predicate, timeout=20.0):
        """The first new line that satisfies the predicate, or an error at the deadline."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no matching line within %.0f s; last lines: %r"
                                     % (timeout, self.lines[-5:]))
            try:
                line = self._queue.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError("the game ended first (status %r); last lines: %r"
                                     % (self.proc.wait(), self.lines[-5:]))
            self.lines.append(line)
            if predicate(line):
                return line

    def stop(self, sig=signal.SIGTERM, timeout=10.0):
        self.proc.send_signal(sig)
        return self.proc.wait(timeout=timeout)
