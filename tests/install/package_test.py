"""The Debian package installs the game into /usr, with the libraries and
fonts it needs as dependencies, and is compressed as Debian's are.

Usage: [DEB_HOST_ARCH=arm64] package_test.py PACKAGE_DIR VERSION
"""

import os
import subprocess
import sys
import tempfile

from installing import (
    INSTALLED_FILES, LINTIAN_OVERRIDES, check, desktop_entry, exec_argv, report, the_package)


def main(package_dir, version):
    failures = []
    # DEB_HOST_ARCH names another architecture the package was built for, as
    # packaging/build-package takes it.
    arch = os.environ.get("DEB_HOST_ARCH") or subprocess.run(
        ["dpkg", "--print-architecture"], check=True, stdout=subprocess.PIPE,
        text=True).stdout.strip()
    deb = the_package(package_dir)
    expected_name = "murkhollow_%s_%s.deb" % (version, arch)
    check(failures, os.path.basename(deb) == expected_name,
          "the package is %s, expected %s" % (os.path.basename(deb), expected_name))

    members = subprocess.run(["ar", "t", deb], check=True, stdout=subprocess.PIPE,
                             text=True).stdout.split()
    check(failures, "data.tar.xz" in members, "the files are not compressed with xz: %s" % members)

    with tempfile.TemporaryDirectory(prefix="murk-package-") as out:
        listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, stdout=subprocess.PIPE,
                                 text=True).stdout.splitlines()
        # Columns: mode, owner, size, date, time, path.
        entries = {line.split(None, 5)[5]: line.split()[0] for line in listing}
        files = {p[len("./usr/"):] for p, mode in entries.items()
                 if not mode.startswith("d")} - {LINTIAN_OVERRIDES}
        check(failures, files == INSTALLED_FILES,
              "packaged files: missing %s, unexpected %s"
              % (sorted(INSTALLED_FILES - files), sorted(files - INSTALLED_FILES)))
        check(failures, all(p.startswith("./usr/") or p == "./" for p in entries),
              "paths outside /usr: %s" % sorted(p for p in entries if not p.startswith("./usr/")))
        check(failures, entries.get("./usr/games/murkhollow") == "-rwxr-xr-x",
              "/usr/games/murkhollow has mode %r" % entries.get("./usr/games/murkhollow"))

        def field(name):
            return subprocess.run(["dpkg-deb", "-f", deb, name], check=True,
                                  stdout=subprocess.PIPE, text=True).stdout.strip()

        for name, value in (("Package", "murkhollow"), ("Version", version),
                            ("Architecture", arch), ("Section", "games")):
            check(failures, field(name) == value,
                  "%s: %r, expected %r" % (name, field(name), value))
        check(failures, "<" in field("Maintainer") and "@" in field("Maintainer"),
              "Maintainer: %r" % field("Maintainer"))
        check(failures, len(field("Description").splitlines()) > 1,
              "Description has no long text: %r" % field("Description"))
        depends = [d.strip() for d in field("Depends").split(",")]
        # The libraries come from dpkg-shlibdeps, the fonts from the package's own list.
        for wanted in ("libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-mixer-2.0-0",
                       "libfontconfig1"):
            check(failures, any(d.split()[0] == wanted for d in depends),
                  "Depends lacks %s: %s" % (wanted, field("Depends")))
        check(failures, "fonts-liberation | fonts-dejavu-core" in depends,
              "Depends lacks the fonts: %s" % field("Depends"))

        # The menu entry inside names the executable where the package puts it.
        unpacked = os.path.join(out, "unpacked")
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        entry = desktop_entry(os.path.join(unpacked, "usr/share/applications/murkhollow.desktop"))
        check(failures, exec_argv(entry) == ["/usr/games/murkhollow"],
              "Exec=%r in the package" % entry.get("Exec"))

    return report("package", failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
