"""The Debian package as Debian's own tools judge it: lintian at its most
pedantic finds nothing, the executable has every protection of Debian's build
flags that hardening-check can see in it, the manual page lints clean, and the
copyright file is machine-readable.

Run by Debian's own python3, for python3-debian's copyright parser.

Usage: [DEB_HOST_ARCH=arm64] package_lint_test.py PACKAGE_DIR
"""

import gzip
import os
import re
import subprocess
import sys
import tempfile

from debian.copyright import Copyright

from installing import LINTIAN_OVERRIDES, check, report, the_package

# hardening-check's name for what each hardening feature of dpkg-buildflags
# leaves in a linked program: "branch" is -fcf-protection on amd64 and
# -mbranch-protection on arm64. hardening-check sees stack clash protection
# only in a function whose stack frame exceeds a page, and the game has none,
# so "stackclash" is not asked for; "format" only warns while compiling.
SHOWN_AS = {
    "pie": "Position Independent Executable",
    "stackprotector": "Stack protected",
    "fortify": "Fortify Source functions",
    "relro": "Read-only relocations",
    "bindnow": "Immediate binding",
    "branch": {"amd64": "Control flow integrity", "arm64": "Branch Protection"},
}
# The linker marks a program as built for control-flow protection only when
# every object it links is marked, and glibc's start files (Scrt1.o, crti.o)
# lack the marking on Debian 12 and 13 alike (/bin/ls has none either): so
# this one is asked for only when an empty program built the same way keeps it.
ONLY_WHERE_KEPT = ("branch",)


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
    path = os.path.join(unpacked, "usr", LINTIAN_OVERRIDES)
    if os.path.exists(path):
        with open(path) as f:
            lines = [line.strip() for line in f if line.strip()]
        for above, line in zip([""] + lines, lines):
            check(failures, line.startswith("#") or above.startswith("#"),
                  "lintian override without a reason above it: %s" % line)


def hardening_report(binary):
    """hardening-check's verdicts on a binary by name, such as
    {"Stack protected": "yes", ...}."""
    done = run(["hardening-check", binary])
    return dict(line.strip().split(": ", 1) for line in done.stdout.splitlines()[1:]
                if ": " in line)


def package_arch():
    """The package's architecture: DEB_HOST_ARCH, as packaging/build-package
    takes it, or this machine's."""
    return os.environ.get("DEB_HOST_ARCH") or run(["dpkg", "--print-architecture"],
                                         check=True).stdout.strip()


def buildflags(*args):
    """What dpkg-buildflags says of the package build's flags."""
    env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all", DEB_HOST_ARCH=package_arch())
    return subprocess.run(["dpkg-buildflags"] + list(args), env=env, check=True,
                          stdout=subprocess.PIPE, text=True).stdout


def asked_protections(scratch):
    """hardening-check's names for the protections that this release's build
    flags bring and that the game can carry, and the features left out."""
    enabled = re.findall(r"^Feature: (\S+)\nEnabled: yes$",
                         buildflags("--query-features", "hardening"), re.M)
    arch = package_arch()
    # Only this machine's compiler can build the empty program: for another
    # architecture, the feature is asked for outright.
    native = arch == run(["dpkg", "--print-architecture"], check=True).stdout.strip()
    asked, left_out = [], []
    for feature in enabled:
        name = SHOWN_AS.get(feature)
        if isinstance(name, dict):
            name = name.get(arch)
        if name is None:
            left_out.append(feature)
        elif feature in ONLY_WHERE_KEPT and native and not kept_in_empty_program(name, scratch):
            left_out.append("%s (an empty program lacks %s too)" % (feature, name))
        else:
            asked.append(name)
    return asked, left_out


def kept_in_empty_program(name, scratch):
    source = os.path.join(scratch, "empty.cpp")
    program = os.path.join(scratch, "empty")
    with open(source, "w") as f:
        f.write("int main() { return 0; }\n")
    compiler = buildflags("--get", "CXXFLAGS").split() + buildflags("--get", "CPPFLAGS").split()
    run(["g++"] + compiler + [source, "-o", program] + buildflags("--get", "LDFLAGS").split(),
        check=True)
    return hardening_report(program).get(name, "").startswith("yes")


def check_hardening(failures, unpacked, scratch):
    asked, left_out = asked_protections(scratch)
    print("hardening-check: asked for %s; not for %s" % (", ".join(asked), ", ".join(left_out)))
    verdicts = hardening_report(os.path.join(unpacked, "usr/games/murkhollow"))
    missing = [name for name in asked if not verdicts.get(name, "").startswith("yes")]
    check(failures, not missing,
          "hardening-check finds no %s in the game: %s" % (missing, verdicts))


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
        check_hardening(failures, unpacked, scratch)
        check_manual_page(failures, unpacked, scratch)
        check_copyright(failures, unpacked)
    return report("package lint", failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
