#!/usr/bin/env python3
"""The image check catches what it is there for: run on the built exe with
one fault planted at a time (an import that Windows 7 lacks, an import
nobody listed, an import of a DLL that is no KnownDLL, the Remote Desktop flag
cleared, a zero or a wrong checksum), it reports each.

usage: check_pe_image_test.py --exe KIRVA_pointer.exe
"""

import argparse
import copy
import struct
import sys
import unittest

import check_pe_image as check

EXE = None


def optional_header(data):
    """The file offset of the optional header."""
    return struct.unpack_from("<I", data, 0x3C)[0] + 4 + 20


def planted(data, checksum):
    """The image with another checksum in its optional header."""
    offset = optional_header(data) + 64
    return data[:offset] + struct.pack("<I", checksum) + data[offset + 4:]


def importing(data, dll):
    """The image with its import of ADVAPI32.dll renamed to dll, a name of
    at most as many letters."""
    name = b"ADVAPI32.dll\0"
    assert data.count(name) == 1 and len(dll) < len(name)
    return data.replace(name, dll.encode("ascii").ljust(len(name), b"\0"))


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


class KnownDllsTest(unittest.TestCase):
    def import_faults(self, dll=None):
        with open(EXE, "rb") as exe:
            data = exe.read()
        found = []
        check.check_imports(check.load_image(data if dll is None else importing(data, dll)), found)
        return found

    def test_the_built_exe_imports_from_known_dlls_only(self):
        self.assertEqual(self.import_faults(), [])

    def test_a_static_import_of_another_system_dll_fails_and_says_why(self):
        for dll in ("uxtheme.dll", "version.dll", "comctl32.dll"):
            with self.subTest(dll=dll):
                self.assertEqual(self.import_faults(dll), [
                    f"imports {dll}, which is no KnownDLL of Windows 7 and later: Windows may load a {dll} "
                    "planted in the exe's folder in its place; load it at run time, once the DLL search is "
                    "confined to System32"])


class RemoteDesktopTest(unittest.TestCase):
    def image_faults(self, clear_flag):
        with open(EXE, "rb") as exe:
            data = exe.read()
        if clear_flag:
            offset = optional_header(data) + 70
            (flags,) = struct.unpack_from("<H", data, offset)
            data = data[:offset] + struct.pack("<H", flags & ~0x8000) + data[offset + 2:]
        found = []
        check.check_image(check.load_image(data), found)
        return found

    def test_the_built_exe_is_aware_of_session_hosts(self):
        self.assertEqual(self.image_faults(False), [])

    def test_an_exe_without_the_flag_fails(self):
        faults = self.image_faults(True)
        self.assertEqual(len(faults), 1)
        self.assertIn("lacks TERMINAL_SERVER_AWARE", faults[0])


class ChecksumTest(unittest.TestCase):
    def checksum_faults(self, checksum):
        with open(EXE, "rb") as exe:
            data = exe.read()
        image = check.load_image(data if checksum is None else planted(data, checksum))
        found = []
        check.check_checksum(image, found)
        return found

    def test_the_built_exe_has_its_checksum(self):
        self.assertEqual(self.checksum_faults(None), [])

    def test_a_zero_or_wrong_checksum_fails(self):
        for checksum in (0, 1):
            with self.subTest(checksum=checksum):
                faults = self.checksum_faults(checksum)
                self.assertEqual(len(faults), 1)
                self.assertTrue(faults[0].startswith(f"image checksum {checksum:#x} is wrong"), faults[0])


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    arguments, rest = parser.parse_known_args()
    EXE = arguments.exe
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
