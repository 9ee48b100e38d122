#!/usr/bin/env python3
"""The image check catches what it is there for: run on the built exe with
one fault planted at a time (an import that Windows 7 lacks, an import
nobody listed, a zero or a wrong checksum), it reports each.

usage: check_pe_image_test.py --exe KIRVA_pointer.exe
"""

import argparse
import copy
import struct
import sys
import unittest

import check_pe_image as check

EXE = None


def planted(data, checksum):
    """The image with another checksum in its optional header."""
    offset = struct.unpack_from("<I", data, 0x3C)[0] + 4 + 20 + 64
    return data[:offset] + struct.pack("<I", checksum) + data[offset + 4:]


class OldestWindowsTest(unittest.TestCase):
    def setUp(self):
        with open(EXE, "rb") as exe:
            self.data = exe.read()
        self.image = check.load_image(self.data)

    def faults(self, allowed=None):
        found = []
        check.check_oldest_windows(self.image, found, allowed)
        return found

    def test_the_built_exe_imports_only_what_windows_7_has(self):
        self.assertEqual(self.faults(), [])

    def test_an_import_newer_than_windows_7_fails(self):
        allowed = copy.deepcopy(check.ALLOWED_IMPORTS)
        allowed["kernel32.dll"]["GetTickCount64"] = (6, 2)
        self.assertEqual(self.faults(allowed), [
            "imports GetTickCount64 from kernel32.dll, which Windows 7 lacks (it came with Windows 8): "
            "look it up at run time"])

    def test_an_import_that_nobody_listed_fails(self):
        allowed = copy.deepcopy(check.ALLOWED_IMPORTS)
        del allowed["user32.dll"]["MessageBoxW"]
        faults = self.faults(allowed)
        self.assertEqual(len(faults), 1)
        self.assertIn("imports MessageBoxW from user32.dll, which is not in the list", faults[0])


class ChecksumTest(unittest.TestCase):
    def load_config_faults(self, checksum):
        with open(EXE, "rb") as exe:
            data = exe.read()
        image = check.load_image(data if checksum is None else planted(data, checksum))
        found = []
        check.check_load_config(image, found)
        return found

    def test_the_built_exe_has_its_checksum(self):
        self.assertEqual(self.load_config_faults(None), [])

    def test_a_zero_or_wrong_checksum_fails(self):
        for checksum in (0, 1):
            with self.subTest(checksum=checksum):
                faults = self.load_config_faults(checksum)
                self.assertEqual(len(faults), 1)
                self.assertTrue(faults[0].startswith(f"image checksum {checksum:#x} is wrong"), faults[0])


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    arguments, rest = parser.parse_known_args()
    EXE = arguments.exe
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
