#!/usr/bin/env python3
"""Writes a linked PE32+ image's checksum into its optional header.

This linker leaves the checksum 0. Code-signing tools compute it and write it
into the signed image; removing the signature then gives back the unsigned exe
byte for byte only when it carried the right checksum already. Run on the
linked exe after each link; running it again changes nothing.

usage: write_image_checksum.py --exe KIRVA_pointer.exe
"""

import argparse
import sys

import pefile


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    arguments = parser.parse_args()

    # The headers are all that is read or changed here.
    try:
        image = pefile.PE(arguments.exe, fast_load=True)
    except pefile.PEFormatError as error:
        raise SystemExit(f"{arguments.exe}: {error}") from None
    if image.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS:
        raise SystemExit(f"{arguments.exe}: not a PE32+ image")
    image.OPTIONAL_HEADER.CheckSum = image.generate_checksum()

    data = image.write()
    image.close()
    with open(arguments.exe, "wb") as exe:
        exe.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
