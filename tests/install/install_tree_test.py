"""`cmake --install` puts down a complete game that the desktop's menu and
software centres accept, and records every file it wrote for uninstalling.

Usage: install_tree_test.py CMAKE BUILD_DIR VERSION CHANGELOG
"""

import email.utils
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from installing import (
    INSTALLED_FILES, MANIFEST, check, desktop_entry, exec_argv, files_under, install, report)

METAINFO = "share/metainfo/io.github.murkhollow.Murkhollow.metainfo.xml"
# The game has no homepage yet, and no address is made up to have one:
# AppStream 1.0 warns of metadata without one (0.16 does not look). Every
# other issue fails, pedantic ones aside, as under --strict.
ACCEPTED_ISSUES = {"url-homepage-missing"}
# An issue as appstreamcli prints it: "W: <component>:<line>: <tag> [<hint>]",
# indented in the report of a whole tree.
ISSUE = re.compile(r"^\s*([EWIP]): \S+: ([\w-]+)", re.M)


def unaccepted_issues(output):
    """The tags of the issues in a validator's output that fail validation."""
    return [tag for severity, tag in ISSUE.findall(output)
            if severity != "P" and tag not in ACCEPTED_ISSUES]


def main(cmake, build, version, changelog):
    failures = []
    with tempfile.TemporaryDirectory(prefix="murk-install-") as prefix:
        install(cmake, build, prefix)

        installed = files_under(prefix)
        check(failures, installed == INSTALLED_FILES,
              "installed files: missing %s, unexpected %s"
              % (sorted(INSTALLED_FILES - installed), sorted(installed - INSTALLED_FILES)))
        check(failures, os.access(os.path.join(prefix, "games/murkhollow"), os.X_OK),
              "games/murkhollow is not executable")

        # What the menu and the software centres run on what is installed.
        desktop = os.path.join(prefix, "share/applications/murkhollow.desktop")
        for argv in (["desktop-file-validate", desktop],
                     ["appstreamcli", "validate", "--no-net", "--strict",
                      os.path.join(prefix, METAINFO)],
                     # The tree check also finds the desktop entry the metadata names.
                     ["appstreamcli", "validate-tree", "--no-net", "--strict", prefix]):
            run = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 text=True)
            # A failure must name its issues, so that one beyond those
            # accepted, or one not understood, still fails.
            passed = run.returncode == 0 or (
                ISSUE.search(run.stdout) and not unaccepted_issues(run.stdout))
            check(failures, passed,
                  "%s failed (%d):\n%s" % (argv[0:2], run.returncode, run.stdout))

        entry = desktop_entry(desktop)
        categories = entry.get("Categories", "").split(";")
        check(failures, "Game" in categories
              and ("ActionGame" in categories or "Shooter" in categories),
              "not among the menu's action games: Categories=%s" % entry.get("Categories"))
        check(failures, exec_argv(entry) == [os.path.join(prefix, "games/murkhollow")],
              "Exec does not start the installed game: %r" % entry.get("Exec"))
        check(failures, entry.get("Icon") == "murkhollow",
              "Icon=%r does not name the installed icon" % entry.get("Icon"))
        check(failures, entry.get("StartupWMClass") == "murkhollow",
              "StartupWMClass=%r is not the window's class" % entry.get("StartupWMClass"))

        icon = ElementTree.parse(os.path.join(
            prefix, "share/icons/hicolor/scalable/apps/murkhollow.svg")).getroot()
        check(failures, icon.tag == "{http://www.w3.org/2000/svg}svg",
              "the icon's root element is %s, not an SVG" % icon.tag)

        # The metadata lists the changelog's releases, newest first, as
        # dpkg reads them; the newest is the version built.
        releases = [(r.get("version"), r.get("date")) for r in ElementTree.parse(
            os.path.join(prefix, METAINFO)).getroot().findall("releases/release")]
        entries = subprocess.run(["dpkg-parsechangelog", "-l", changelog, "--all",
                                  "--format", "rfc822"], check=True, stdout=subprocess.PIPE,
                                 text=True).stdout.split("\n\n")
        expected = []
        for entry in filter(str.strip, entries):
            fields = dict(line.split(": ", 1) for line in entry.splitlines() if ": " in line
                          and not line.startswith(" "))
            expected.append((fields["Version"],
                             email.utils.parsedate_to_datetime(fields["Date"]).date().isoformat()))
        check(failures, releases == expected and expected[0][0] == version,
              "the metadata's releases %s, the changelog's %s, version %s"
              % (releases, expected, version))

        # Uninstalling a source install removes what the manifest lists.
        with open(os.path.join(build, MANIFEST)) as f:
            manifest = {os.path.relpath(line.strip(), prefix) for line in f if line.strip()}
        check(failures, manifest == INSTALLED_FILES,
              "%s lists %s" % (MANIFEST, sorted(manifest)))

    return report("install tree", failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
