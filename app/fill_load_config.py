#!/usr/bin/env python3
"""Points a linked PE32+ image's load configuration directory at the object
_load_config_used, with the object's own Size field as the directory's size,
and brings the image's checksum up to date.

Linkers that know the convention do this themselves; this one does not. Run on
the linked exe after each link; running it again changes nothing.

usage: fill_load_config.py --exe KIRVA_pointer.exe --map KIRVA_pointer.map

The object's address comes from the link map, which the linker writes also for
an exe that it strips of its symbols.
"""

import argparse
import struct
import sys

SYMBOL = "_load_config_used"
DIRECTORY_LOAD_CONFIG = 10
PE32_PLUS_MAGIC = 0x20B


def symbol_address(map_path):
    # The map names each symbol on a line of its own: "  0x... _load_config_used".
    with open(map_path, encoding="utf-8", errors="replace") as link_map:
        for line in link_map:
            fields = line.split()
            if len(fields) == 2 and fields[1] == SYMBOL and fields[0].startswith("0x"):
                return int(fields[0], 16)
    raise SystemExit(f"{map_path}: no symbol {SYMBOL}")


def file_offset(data, sections_at, section_count, rva):
    for i in range(section_count):
        _, virtual_size, address, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, sections_at + 40 * i)
        if address <= rva < address + max(virtual_size, raw_size):
            return raw_offset + rva - address
    raise SystemExit(f"RVA {rva:#x} lies in no section")


def pe_checksum(data, checksum_at):
    total = 0
    padded = data + b"\0" * (len(data) % 2)
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    # The checksum field itself counts as 0.
    for (word,) in struct.iter_unpack("<H", data[checksum_at:checksum_at + 4]):
        total -= word
        if total < 0:
            total += 0xFFFF
    total = (total & 0xFFFF) + (total >> 16)
    return (total & 0xFFFF) + len(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--map", required=True)
    arguments = parser.parse_args()

    with open(arguments.exe, "rb") as exe:
        data = bytearray(exe.read())
    pe_at = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe_at:pe_at + 4] != b"PE\0\0":
        raise SystemExit(f"{arguments.exe}: no PE signature")
    section_count, optional_size = struct.unpack_from("<2xH12xH", data, pe_at + 4)
    optional = pe_at + 24
    if struct.unpack_from("<H", data, optional)[0] != PE32_PLUS_MAGIC:
        raise SystemExit(f"{arguments.exe}: not a PE32+ image")
    image_base = struct.unpack_from("<Q", data, optional + 24)[0]
    checksum_at = optional + 64
    directory_at = optional + 112 + 8 * DIRECTORY_LOAD_CONFIG
    sections_at = optional + optional_size

    rva = symbol_address(arguments.map) - image_base
    size = struct.unpack_from("<I", data, file_offset(data, sections_at, section_count, rva))[0]
    if size == 0:
        raise SystemExit(f"{arguments.exe}: {SYMBOL} has no Size: is it constant-initialised?")
    struct.pack_into("<II", data, directory_at, rva, size)
    struct.pack_into("<I", data, checksum_at, 0)
    struct.pack_into("<I", data, checksum_at, pe_checksum(bytes(data), checksum_at))

    with open(arguments.exe, "wb") as exe:
        exe.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
