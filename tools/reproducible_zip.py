"""Writes a zip whose bytes depend on its contents alone: entries sorted,
their time the last commit's (SOURCE_DATE_EPOCH), fixed permissions, no
extra fields. Shared by tools/windows-zip and tools/web-zip."""

import os
import time
import zipfile
from pathlib import Path


def crlf(text: str) -> bytes:
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def write(output: Path, files: dict[str, bytes], top: str = "", executable=()) -> None:
    """Writes `files` (name: bytes) below `top` into `output`, through a
    partial file so that a failed write leaves no zip behind. Names ending
    in one of `executable` get the executable bit."""
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    # Zip's times start in 1980 and have no time zone: the UTC time is kept.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    partial = output.with_name(output.name + ".part")
    with zipfile.ZipFile(partial, "w") as archive:
        for name in sorted(files):
            entry = zipfile.ZipInfo(top + name, date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3
            mode = 0o100755 if executable and name.endswith(tuple(executable)) else 0o100644
            entry.external_attr = mode << 16
            archive.writestr(entry, files[name], compresslevel=9)
    partial.replace(output)
