#!/usr/bin/env python3
"""Packs the release folder into a zip that is the same, byte for byte, on
every machine that packs the same files, and writes SHA256SUMS beside it.

usage: pack_release.py --folder STAGE/KIRVA_pointer-1.0.0 --zip OUT.zip
                       --sums SHA256SUMS --epoch SECONDS --exe KIRVA_pointer.exe

The zip holds the folder itself and everything in it, folders before what they
hold, names in byte order. Every entry gets the time SECONDS (UTC), the same
attributes (folders 755, files 644, from a Unix system) and no extra fields,
so that neither the files' own times nor the packer's user, umask, time zone
or directory order can change a byte.

SHA256SUMS names the zip and the exe as it lies in the unpacked folder, in the
format that sha256sum -c reads.
"""

import argparse
import hashlib
import os
import stat
import sys
import time
import zipfile

# DOS times start in 1980.
EARLIEST_ZIP_TIME = 315532800
UNIX_SYSTEM = 3
FOLDER_ATTRIBUTES = (stat.S_IFDIR | 0o755) << 16 | 0x10  # and the MS-DOS folder bit
FILE_ATTRIBUTES = (stat.S_IFREG | 0o644) << 16


def entries(folder):
    """(name in the zip, path on disk) for the folder and all it holds, sorted."""
    top = os.path.basename(os.path.normpath(folder))
    found = [(top + "/", folder)]
    for parent, folders, files in os.walk(folder):
        relative = os.path.relpath(parent, os.path.dirname(os.path.normpath(folder))).replace(os.sep, "/")
        found += [(f"{relative}/{name}/", os.path.join(parent, name)) for name in folders]
        found += [(f"{relative}/{name}", os.path.join(parent, name)) for name in files]
    for name, path in found:
        if not name.endswith("/") and not os.path.isfile(path):
            raise SystemExit(f"{path}: neither a file nor a folder")
    # By path components, so that a folder comes right before what it holds.
    return sorted(found, key=lambda entry: [part.encode("utf-8") for part in entry[0].split("/")])


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def write_zip(zip_path, folder, epoch):
    date_time = time.gmtime(max(epoch, EARLIEST_ZIP_TIME))[:6]
    partial = zip_path + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, path in entries(folder):
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = UNIX_SYSTEM
            if name.endswith("/"):
                info.external_attr = FOLDER_ATTRIBUTES
                archive.writestr(info, b"", compress_type=zipfile.ZIP_STORED)
            else:
                info.external_attr = FILE_ATTRIBUTES
                with open(path, "rb") as file:
                    archive.writestr(info, file.read(), compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    os.replace(partial, zip_path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", required=True, help="the folder to pack, as it unpacks")
    parser.add_argument("--zip", required=True)
    parser.add_argument("--sums", required=True, help="SHA256SUMS, written beside the zip")
    parser.add_argument("--epoch", required=True, type=int, help="the time of every entry")
    parser.add_argument("--exe", required=True, help="the exe's name inside the folder")
    arguments = parser.parse_args()

    if not os.path.isdir(arguments.folder):
        raise SystemExit(f"{arguments.folder}: no such folder")
    exe = os.path.join(arguments.folder, arguments.exe)
    if not os.path.isfile(exe):
        raise SystemExit(f"{exe}: no such file")
    if os.path.dirname(os.path.abspath(arguments.sums)) != os.path.dirname(os.path.abspath(arguments.zip)):
        raise SystemExit("SHA256SUMS must lie beside the zip: it names the zip by its name alone")

    write_zip(arguments.zip, arguments.folder, arguments.epoch)
    folder_name = os.path.basename(os.path.normpath(arguments.folder))
    lines = [
        f"{sha256(arguments.zip)}  {os.path.basename(arguments.zip)}\n",
        f"{sha256(exe)}  {folder_name}/{arguments.exe}\n",
    ]
    with open(arguments.sums, "w", encoding="ascii", newline="\n") as sums:
        sums.writelines(lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())
