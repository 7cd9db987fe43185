"""A zip made again from a copy of the tree elsewhere, for the tests that a
zip's bytes depend on its sources alone (the Windows zip, the browser's)."""

import hashlib
import os
import re
import shutil
import subprocess
import tempfile

TREE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))


def version():
    with open(os.path.join(TREE, "CHANGELOG")) as f:
        return re.match(r"[^(]*\(([^)]*)\)", f.readline()).group(1)


def libraries(tool):
    """The folder that tools/<tool> (windows-libraries, web-libraries) has
    made for this tree, without making it."""
    return subprocess.run([os.path.join(TREE, "tools", tool), "--check"], capture_output=True,
                          text=True, check=True).stdout.strip()


def assert_made_again_alike(zip_path, toolchain, options, zip_tool, env=None):
    """Copies the tree's files into a folder with a space in its name,
    configures it with the toolchain file (relative to the tree) and the
    options, builds it, packs it with tools/<zip_tool> and asserts that the
    zip is `zip_path`'s bytes. The build folder is build-<suffix of the
    zip tool>; tools/<zip_tool> takes it, the libraries' folder (the
    options' MURK_*_LIBRARIES), the version and the zip's path."""
    folder = tempfile.mkdtemp(prefix="murk-tree ")
    try:
        copy = os.path.join(folder, "another tree")
        files = subprocess.run(["git", "-C", TREE, "ls-files", "-z", "--cached", "--others",
                                "--exclude-standard"], capture_output=True, check=True).stdout
        for name in filter(None, files.decode().split("\0")):
            if os.path.isfile(os.path.join(TREE, name)):
                os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
                shutil.copy2(os.path.join(TREE, name), os.path.join(copy, name))
        epoch = subprocess.run(["git", "-C", TREE, "log", "-1", "--format=%ct"],
                               capture_output=True, text=True, check=True).stdout.strip()
        build = os.path.join(copy, "build-" + zip_tool.split("-")[0])
        env = dict(os.environ, **(env or {}))
        subprocess.run(["cmake", "-S", copy, "-B", build,
                        "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(copy, toolchain),
                        "-DCMAKE_BUILD_TYPE=Release", "-DMURK_BUILD_TESTS=OFF"] + options,
                       check=True, capture_output=True, env=env)
        subprocess.run(["cmake", "--build", build, "-j", "2"], check=True, capture_output=True,
                       env=env)
        library_folder = next(o.split("=", 1)[1] for o in options if "_LIBRARIES=" in o)
        again = os.path.join(folder, "again.zip")
        subprocess.run([os.path.join(copy, "tools", zip_tool), build, library_folder, version(),
                        again], check=True, capture_output=True,
                       env=dict(env, SOURCE_DATE_EPOCH=epoch))
        digests = [hashlib.sha256(open(p, "rb").read()).hexdigest() for p in (zip_path, again)]
        assert digests[0] == digests[1], "the zips differ: %r" % digests
    finally:
        shutil.rmtree(folder)
