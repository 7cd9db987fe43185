"""How a case script runs its cases: one a ctest test, each named once, by
its test_ function."""

import signal
import sys
import time


def named(namespace):
    """The script's cases, by their functions' names without "test_"."""
    return {name[len("test_"):]: f for name, f in namespace.items() if name.startswith("test_")}


def main(*args, tests):
    """`<binary> <case>` runs the case on the game; `--list` prints the
    cases, one a line, for CMake to make each a ctest test at configure
    time."""
    if args == ("--list",):
        print("\n".join(tests))
        return
    binary, name = args
    # A test ended by ctest's SIGTERM still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    started = time.monotonic()
    tests[name](binary)
    print("e2e %s: passed in %.1f s" % (name, time.monotonic() - started))
