"""Builds the Debian package from a copy of the source tree, as `make package`
does. Given the folder of a package built earlier from another copy, checks
that this build, in another folder and at a later time, gave the same bytes,
and if not, says where they differ.

Usage: package_build_test.py SOURCE_DIR WORK_DIR [EARLIER_PACKAGE_DIR]
"""

import filecmp
import hashlib
import os
import subprocess
import sys

from installing import build_package, check, files_under, report, the_package


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def differences(first, second, work):
    """Where two packages differ: their archive members, the files' modes,
    owners and times, and the files' contents."""
    found = []

    def members(deb):
        return subprocess.run(["ar", "tv", deb], check=True, stdout=subprocess.PIPE,
                              text=True).stdout.splitlines()

    def listing(deb):
        return subprocess.run(["dpkg-deb", "-c", deb], check=True, stdout=subprocess.PIPE,
                              text=True).stdout.splitlines()

    for what, read in (("archive members", members), ("file list", listing)):
        a, b = read(first), read(second)
        if a != b:
            found.append("%s differ:\n  %s\n  %s" % (
                what, "\n  ".join(sorted(set(a) - set(b))), "\n  ".join(sorted(set(b) - set(a)))))
    trees = []
    for n, deb in enumerate((first, second)):
        tree = os.path.join(work, "compare-%d" % n)
        subprocess.run(["dpkg-deb", "-R", deb, tree], check=True)
        trees.append(tree)
    for path in sorted(files_under(trees[0]) | files_under(trees[1])):
        a, b = (os.path.join(tree, path) for tree in trees)
        if not (os.path.exists(a) and os.path.exists(b) and filecmp.cmp(a, b, shallow=False)):
            found.append("content of %s differs" % path)
    return found


def main(source, work, earlier=None):
    # The second build runs as under another user's umask, which must not
    # change the folders' modes in the package.
    os.umask(0o022 if earlier is None else 0o002)
    deb = build_package(os.path.realpath(source), work)
    print("built %s, sha256 %s" % (deb, sha256(deb)))
    if earlier is None:
        return 0

    failures = []
    first = the_package(earlier)
    print("earlier %s, sha256 %s" % (first, sha256(first)))
    check(failures, os.path.basename(deb) == os.path.basename(first),
          "the builds are named %s and %s" % (os.path.basename(first), os.path.basename(deb)))
    if sha256(deb) != sha256(first):
        failures.append("the two builds differ")
        failures.extend(differences(first, deb, work))
    return report("reproducible package", failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
