"""arm64 commands started together where binfmt_misc is not mounted yet, as
on a machine just booted without systemd, or under ctest's parallel arm64
tests: each of tools/arm64-system's runs finds it unmounted, and all must
still mount it once between them, register qemu-aarch64's handler once, and
run their command.

It works in a mount namespace of its own: binfmt_misc is unmounted there
alone, between rounds, and what the commands mount ends with the namespace.
This machine's own mount stays as it is for whoever runs arm64 programs
meanwhile. While this machine keeps binfmt_misc mounted, its handlers stay
registered and only the mount is raced; where it has none mounted, the
registration is raced too.

Run as root.

Usage: binfmt_race_test.py TOOL [ROUNDS [COMMANDS]]
"""

import os
import subprocess
import sys
import time

BINFMT = "/proc/sys/fs/binfmt_misc"
INSIDE = "MURK_BINFMT_RACE_NAMESPACE"


def mounted():
    return subprocess.run(["mountpoint", "-q", BINFMT]).returncode == 0


def unmount():
    while mounted():
        subprocess.run(["umount", BINFMT], check=True)


def handlers_outlive_unmount():
    """Whether qemu-aarch64's handler is still there once binfmt_misc is
    mounted afresh here: so it is while the machine keeps it mounted."""
    unmount()
    subprocess.run(["mount", "-t", "binfmt_misc", "binfmt_misc", BINFMT], check=True)
    kept = os.path.exists(os.path.join(BINFMT, "qemu-aarch64"))
    unmount()
    return kept


def race(tool, commands):
    """Starts the commands together; their failures, as text."""
    unmount()
    runs = [subprocess.Popen([tool, "run", "target", "--", "uname", "-m"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True) for _ in range(commands)]
    failures = []
    for run in runs:
        out, err = run.communicate(timeout=300)
        if run.returncode != 0 or out.strip() != "aarch64":
            failures.append("status %d, %r, %r" % (run.returncode, out.strip(), err.strip()))
    return failures


def main(tool, rounds="6", commands="4"):
    if os.environ.get(INSIDE) != "1":
        os.execvpe("unshare", ["unshare", "--mount", "--propagation", "private", sys.executable,
                               os.path.abspath(__file__), tool, rounds, commands],
                   dict(os.environ, **{INSIDE: "1"}))
    rounds, commands = int(rounds), int(commands)
    started = time.monotonic()
    what = ("the mount alone: this machine keeps binfmt_misc mounted"
            if handlers_outlive_unmount() else "the mount and the registration")
    print("racing %s; %d rounds of %d commands" % (what, rounds, commands))
    failed = 0
    for number in range(1, rounds + 1):
        failures = race(tool, commands)
        failed += bool(failures)
        for failure in failures:
            print("round %d: %s" % (number, failure))
    print("%d of %d rounds failed, in %.1f s" % (failed, rounds, time.monotonic() - started))
    assert failed == 0, "%d of %d rounds had a command fail" % (failed, rounds)
    assert mounted(), "binfmt_misc is not mounted after the commands"
    with open(os.path.join(BINFMT, "qemu-aarch64")) as f:
        assert f.readline().strip() == "enabled", "qemu-aarch64's handler is not enabled"


if __name__ == "__main__":
    main(*sys.argv[1:])
