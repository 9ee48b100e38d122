#!/usr/bin/env python3
"""Prints the program name that a signed exe's Authenticode signature holds,
as Windows reads it: the SpcSpOpusInfo attribute's programName, whose string
is either ASCII (IA5String, tag [1]) or UTF-16 (BMPString, tag [0]).

usage: signature_program_name.py signed.exe

Prints "ascii <name>" or "unicode <name>", with the name's bytes decoded as
that string type and non-ASCII bytes of an ASCII name escaped; exits 1 when
the exe carries no signature or the signature no program name. The signature
is taken from the PE certificate table and parsed with openssl asn1parse, not
read back through the tool that wrote it.
"""

import re
import struct
import subprocess
import sys
import tempfile

# szOID_SPC_SP_OPUS_INFO_OBJID, the signed attribute with the program name.
OPUS_INFO = "1.3.6.1.4.1.311.2.1.12"
LINE = re.compile(r"^\s*(\d+):d=\s*(\d+)\s+hl=\s*(\d+)\s+l=\s*(\d+)\s+(prim|cons):\s*(.*?)\s*$")


def signature(path):
    """The PKCS#7 DER of the first WIN_CERTIFICATE in the certificate table."""
    with open(path, "rb") as file:
        data = file.read()
    header = struct.unpack_from("<I", data, 0x3C)[0]
    magic = struct.unpack_from("<H", data, header + 24)[0]
    # The certificate table is data directory 4: after 96 (PE32) or 112
    # (PE32+) bytes of optional header, 8 bytes a directory.
    directories = header + 24 + (112 if magic == 0x20B else 96)
    offset, size = struct.unpack_from("<II", data, directories + 4 * 8)
    if size < 8:
        sys.exit(f"{path} carries no signature")
    length, _revision, kind = struct.unpack_from("<IHH", data, offset)
    if kind != 2:  # WIN_CERT_TYPE_PKCS_SIGNED_DATA
        sys.exit(f"{path}: certificate type {kind} is not a PKCS#7 signature")
    der = data[offset + 8:offset + length]
    # The table entry is padded to 8 bytes: keep the outer SEQUENCE alone.
    if len(der) < 2 or der[0] != 0x30:
        sys.exit(f"{path}: the signature is no DER SEQUENCE")
    if der[1] < 0x80:
        return der[:2 + der[1]]
    count = der[1] & 0x7F
    return der[:2 + count + int.from_bytes(der[2:2 + count], "big")]


def main():
    der = signature(sys.argv[1])
    with tempfile.NamedTemporaryFile(suffix=".der") as file:
        file.write(der)
        file.flush()
        parsed = subprocess.run(["openssl", "asn1parse", "-inform", "DER", "-in", file.name],
                                stdout=subprocess.PIPE, check=True, text=True).stdout
    lines = [LINE.match(line) for line in parsed.splitlines()]
    for index, line in enumerate(lines):
        if line and line.group(5) == "prim" and line.group(6).startswith("OBJECT") and \
                line.group(6).split(":")[-1].strip() in (OPUS_INFO, "SPC_SP_OPUS_INFO_OBJID"):
            # SET { SEQUENCE { [0] { programName } ... } }: the fourth line on.
            following = lines[index + 1:index + 5]
            shapes = [(found.group(5), found.group(6)) if found else None for found in following]
            if len(shapes) < 4 or shapes[:3] != [("cons", "SET"), ("cons", "SEQUENCE"), ("cons", "cont [ 0 ]")]:
                sys.exit(f"the program name attribute has no program name: {shapes}")
            name = following[3]
            start = int(name.group(1)) + int(name.group(3))
            value = der[start:start + int(name.group(4))]
            if shapes[3] == ("prim", "cont [ 1 ]"):
                print("ascii", value.decode("ascii", "backslashreplace"))
            elif shapes[3] == ("prim", "cont [ 0 ]"):
                print("unicode", value.decode("utf-16-be", "replace"))
            else:
                sys.exit(f"the program name is neither ASCII nor UTF-16: {shapes[3]}")
            return 0
    sys.exit("the signature holds no program name")


if __name__ == "__main__":
    sys.exit(main())
