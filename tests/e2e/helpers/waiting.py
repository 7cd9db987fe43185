"""Polling until something holds, for what the tests wait for with nothing
to tell them."""

import time


def wait_until(predicate, timeout, what):
    """Polls the predicate until it holds; fails with `what` at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("%s within %.0f s" % (what, timeout))
        time.sleep(0.02)
