"""What the install tests share: installing the build tree, reading a desktop entry."""

import os
import shlex
import subprocess

# Every file an install puts down, relative to the prefix.
INSTALLED_FILES = {
    "games/murkhollow",
    "share/games/murkhollow/creepy_music.mp3",
    "share/games/murkhollow/static_sound.mp3",
    "share/applications/murkhollow.desktop",
    "share/icons/hicolor/scalable/apps/murkhollow.svg",
    "share/metainfo/io.github.murkhollow.Murkhollow.metainfo.xml",
    "share/man/man6/murkhollow.6.gz",
    "share/doc/murkhollow/copyright",
    "share/doc/murkhollow/changelog.gz",
}


# Naming the component, which holds all our install rules, makes an install
# record its files in install_manifest_Unspecified.txt: install_manifest.txt
# stays the list of the developer's own last install, which uninstalls it.
COMPONENT = "Unspecified"
MANIFEST = "install_manifest_%s.txt" % COMPONENT


def install(cmake, build, prefix):
    """`cmake --install` of the already-built tree into prefix."""
    subprocess.run([cmake, "--install", build, "--prefix", prefix, "--component", COMPONENT],
                   check=True, stdout=subprocess.DEVNULL)


def files_under(root):
    """Every file below root, as paths relative to it."""
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def desktop_entry(path):
    """The keys of a desktop file's [Desktop Entry] group."""
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key] = value
    return entry


def exec_argv(entry):
    """The command line of an Exec key: string escapes first, then the Exec quoting.

    After its string escapes are undone, an Exec value without field codes
    quotes and escapes like a POSIX shell word list, which shlex reads.
    """
    value = entry["Exec"].replace("\\\\", "\\")
    assert "%" not in value.replace("%%", ""), "unexpected field code in %r" % value
    return shlex.split(value.replace("%%", "%"))


def first_listed_track(folder):
    """The track the game plays on level 1: the first audio name in listing order."""
    names = [n for n in os.listdir(folder) if n.endswith((".mp3", ".wav"))]
    assert names, "no tracks in %s" % folder
    return names[0]


def check(failures, ok, what):
    """Notes a failed check and goes on, so that one run reports them all."""
    if not ok:
        failures.append(what)


def report(name, failures):
    """Prints the failures and the closing count; the exit status to return."""
    for failure in failures:
        print("FAILED:", failure)
    print("%s: %d passed, %d failed" % (name, 0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0
