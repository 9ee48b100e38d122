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
import sys

import pefile

SYMBOL = "_load_config_used"


def symbol_address(map_path):
    # The map names each symbol on a line of its own: "  0x... _load_config_used".
    with open(map_path, encoding="utf-8", errors="replace") as link_map:
        for line in link_map:
            fields = line.split()
            if len(fields) == 2 and fields[1] == SYMBOL and fields[0].startswith("0x"):
                return int(fields[0], 16)
    raise SystemExit(f"{map_path}: no symbol {SYMBOL}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--map", required=True)
    arguments = parser.parse_args()

    # The headers and the section table are all that is read or changed here.
    try:
        image = pefile.PE(arguments.exe, fast_load=True)
    except pefile.PEFormatError as error:
        raise SystemExit(f"{arguments.exe}: {error}") from None
    if image.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS:
        raise SystemExit(f"{arguments.exe}: not a PE32+ image")

    rva = symbol_address(arguments.map) - image.OPTIONAL_HEADER.ImageBase
    if image.get_section_by_rva(rva) is None:
        raise SystemExit(f"RVA {rva:#x} lies in no section")
    size = image.get_dword_at_rva(rva)
    if not size:
        raise SystemExit(f"{arguments.exe}: {SYMBOL} has no Size: is it constant-initialised?")
    directory = image.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]]
    directory.VirtualAddress = rva
    directory.Size = size
    image.OPTIONAL_HEADER.CheckSum = image.generate_checksum()

    data = image.write()
    image.close()
    with open(arguments.exe, "wb") as exe:
        exe.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
