"""How a case script runs its cases: one a ctest test, each named once, by
its test_ function.

    <script> <argument>... <case>    the case, given the arguments before it
    <script> --list [<argument>...]  the cases, one a line
"""

import signal
import sys
import time


def named(namespace):
    """The script's cases, by their functions' names without "test_"."""
    return {name[len("test_"):]: f for name, f in namespace.items() if name.startswith("test_")}


def main(*args, tests, listed=None, label=None):
    """Runs the case named by the last argument, its function given the
    arguments before the name. `--list` prints the cases, one a line, for
    CMake to make each a ctest test at configure time: all of them, or
    those `listed` gives for the arguments after `--list` (a script whose
    cases differ by what they run in). The "passed" line names the case,
    after the words that `label` makes of its arguments, if given."""
    if args[:1] == ("--list",):
        if listed is None and len(args) > 1:
            sys.exit("--list takes no arguments here")
        print("\n".join(listed(*args[1:]) if listed else tests))
        return
    if not args:
        sys.exit("usage: <argument>... <case>, or --list [<argument>...]")
    if args[-1] not in tests:
        sys.exit("no case named %r; the cases: %s" % (args[-1], ", ".join(tests)))
    *arguments, name = args
    # A test ended by ctest's SIGTERM still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    started = time.monotonic()
    tests[name](*arguments)
    words = ([label(*arguments)] if label else []) + [name]
    print("e2e %s: passed in %.1f s" % (" ".join(words), time.monotonic() - started))
