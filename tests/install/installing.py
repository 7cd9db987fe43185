"""What the install tests share: installing the build tree, building the package
from a copy of the sources, reading a desktop entry."""

import glob
import os
import shlex
import shutil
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

# What only the package carries, and only where lintian needs it to say why
# it reports something: the package lint test judges it.
LINTIAN_OVERRIDES = "share/lintian/overrides/murkhollow"


# Naming the component, which holds all our install rules, makes an install
# record its files in install_manifest_Unspecified.txt: install_manifest.txt
# stays the list of the developer's own last install, which uninstalls it.
COMPONENT = "Unspecified"
MANIFEST = "install_manifest_%s.txt" % COMPONENT


def install(cmake, build, prefix):
    """`cmake --install` of the already-built tree into prefix."""
    subprocess.run([cmake, "--install", build, "--prefix", prefix, "--component", COMPONENT],
                   check=True, stdout=subprocess.DEVNULL)


def source_files(source):
    """The files of the source tree as a fresh clone has them, with the
    changes not yet committed: what git tracks or would track. Outside a git
    checkout of its own, every file but the build folders'."""
    try:
        top = subprocess.run(["git", "-C", source, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True)
        if top.returncode == 0 and os.path.samefile(top.stdout.strip(), source):
            listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached",
                                     "--others", "--exclude-standard"],
                                    check=True, stdout=subprocess.PIPE).stdout
            return [name for name in listed.decode().split("\0") if name]
    except FileNotFoundError:
        pass  # no git
    return [path for path in files_under(source)
            if not path.split(os.sep)[0].startswith(("build", ".git"))]


def build_package(source, work):
    """Copies the source tree into work/src and builds the package from the
    copy as `make package` does; returns the path of the one package made."""
    shutil.rmtree(work, ignore_errors=True)
    copy = os.path.join(work, "src")
    for name in source_files(source):
        origin = os.path.join(source, name)
        if not os.path.lexists(origin):
            continue  # deleted, and not committed yet
        os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
        shutil.copy2(origin, os.path.join(copy, name), follow_symlinks=False)
    out = os.path.join(work, "out")
    log = os.path.join(work, "build.log")
    with open(log, "w") as f:
        built = subprocess.run(["bash", os.path.join(copy, "packaging/build-package"), copy, out],
                               stdout=f, stderr=subprocess.STDOUT)
    if built.returncode != 0:
        with open(log) as f:
            raise AssertionError("packaging/build-package failed (%d); the end of %s:\n%s"
                                 % (built.returncode, log, "".join(f.readlines()[-30:])))
    return the_package(out)


def the_package(folder):
    """The path of the one .deb in folder."""
    debs = glob.glob(os.path.join(folder, "*.deb"))
    assert len(debs) == 1, "expected one package in %s, found %r" % (folder, debs)
    return debs[0]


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
