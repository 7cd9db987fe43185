"""The Debian package as Debian's own tools judge it: lintian at its most
pedantic finds nothing, the executable has every hardening feature of Debian's
build flags, the manual page lints clean, and the copyright file is
machine-readable.

Run by Debian's own python3, for python3-debian's copyright parser.

Usage: package_lint_test.py PACKAGE_DIR
"""

import gzip
import os
import subprocess
import sys
import tempfile

from debian.copyright import Copyright

from installing import check, report, the_package

OVERRIDES = "usr/share/lintian/overrides/murkhollow"
# What hardening-check reports for the five protections that Debian 12's
# dpkg-buildflags gives with hardening=+all.
PROTECTIONS = ("Position Independent Executable", "Stack protected", "Fortify Source functions",
               "Read-only relocations", "Immediate binding")


def run(argv, **kwargs):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          **kwargs)


def check_lintian(failures, deb, unpacked):
    # Tags go to standard output; standard error carries lintian's own notes,
    # such as running as root.
    lintian = subprocess.run(["lintian", "-I", "-E", "--pedantic", deb], capture_output=True,
                             text=True)
    check(failures, lintian.returncode == 0 and not lintian.stdout.strip(),
          "lintian (%d) reports:\n%s%s" % (lintian.returncode, lintian.stdout, lintian.stderr))

    # Every override says why, in the comment line above it.
    path = os.path.join(unpacked, OVERRIDES)
    if os.path.exists(path):
        with open(path) as f:
            lines = [line.strip() for line in f if line.strip()]
        for above, line in zip([""] + lines, lines):
            check(failures, line.startswith("#") or above.startswith("#"),
                  "lintian override without a reason above it: %s" % line)


def check_hardening(failures, unpacked):
    binary = os.path.join(unpacked, "usr/games/murkhollow")
    # Control-flow protection is left out: no Debian 12 executable can carry
    # it, since glibc's start files (Scrt1.o, crti.o) lack the marking and the
    # linker then drops it for the whole program (/bin/ls lacks it too).
    done = run(["hardening-check", "--nocfprotection", binary])
    report_lines = dict(line.strip().split(": ", 1) for line in done.stdout.splitlines()[1:]
                        if ": " in line)
    missing = [p for p in PROTECTIONS if not report_lines.get(p, "").startswith("yes")]
    check(failures, done.returncode == 0 and not missing,
          "hardening-check (%d) misses %s:\n%s" % (done.returncode, missing, done.stdout))


def check_manual_page(failures, unpacked, scratch):
    packed_page = os.path.join(unpacked, "usr/share/man/man6/murkhollow.6.gz")
    if not os.path.exists(packed_page):
        failures.append("no manual page in the package")
        return
    page = os.path.join(scratch, "murkhollow.6")
    with gzip.open(packed_page) as packed, open(page, "wb") as f:
        f.write(packed.read())
    for argv in (["mandoc", "-T", "lint", "-W", "all", page],
                 ["groff", "-ww", "-z", "-man", page]):
        done = run(argv)
        check(failures, done.returncode == 0 and not done.stdout,
              "%s (%d) on the manual page:\n%s" % (argv[0], done.returncode, done.stdout))


def check_copyright(failures, unpacked):
    path = os.path.join(unpacked, "usr/share/doc/murkhollow/copyright")
    if not os.path.exists(path):
        failures.append("no copyright file in the package")
        return
    with open(path) as f:
        try:
            copyright = Copyright(f, strict=True)
        except Exception as error:  # the parser's errors share no base class
            failures.append("the copyright file does not parse: %r" % error)
            return
    check(failures, copyright.header.format
          == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
          "Format: %r" % copyright.header.format)
    check(failures, copyright.find_files_paragraph("src/app/main.cpp") is not None,
          "no Files paragraph covers the sources")
    # Each licence named by a Files paragraph has its text, there or in a
    # License paragraph of its own.
    texts = {p.license.synopsis for p in copyright.all_license_paragraphs() if p.license.text}
    for files in copyright.all_files_paragraphs():
        license = files.license
        check(failures, license is not None and (license.text or license.synopsis in texts),
              "Files: %s has no licence text for %r" % (" ".join(files.files), license))


def main(package_dir):
    failures = []
    deb = the_package(package_dir)
    with tempfile.TemporaryDirectory(prefix="murk-lint-") as scratch:
        unpacked = os.path.join(scratch, "unpacked")
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        check_lintian(failures, deb, unpacked)
        check_hardening(failures, unpacked)
        check_manual_page(failures, unpacked, scratch)
        check_copyright(failures, unpacked)
    return report("package lint", failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
