#!/usr/bin/env python3
"""Checks the built KIRVA_pointer.exe as a PE file.

- a 64-bit Windows GUI program;
- it imports system DLLs only, so it runs from its folder with no runtime
  DLLs beside it;
- it is hardened: ASLR with high-entropy addresses (and the relocations that
  ASLR needs) and DEP;
- its load configuration directory is filled in, covers DependentLoadFlags and
  sets it to LOAD_LIBRARY_SEARCH_SYSTEM32, and the image checksum is right;
- it carries exactly the manifest of the sources as resource 1 of type 24,
  which must not switch the process to another ANSI code page;
- its main icon (the group icon with the lowest ID) is one 16 x 16 image in
  256 colours without transparent pixels;
- its version resource carries the project version and the product name,
  and names the authors (CompanyName, LegalCopyright) as the licence does.

Prints every fault found and exits with 1 if there was any.
"""

import argparse
import pathlib
import re
import struct
import sys

LICENSE = pathlib.Path(__file__).resolve().parents[2] / "LICENSE"
# The licence's holder is written in English; the Japanese version resource
# names the same authors this way.
AUTHORS_IN_JAPANESE = {"KIRVA_pointer developers": "KIRVA_pointer 開発チーム"}

IMAGE_FILE_MACHINE_AMD64 = 0x8664
IMAGE_FILE_RELOCS_STRIPPED = 0x0001
PE32_PLUS_MAGIC = 0x20B
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
DLL_CHARACTERISTICS = {
    "HIGH_ENTROPY_VA": 0x0020,
    "DYNAMIC_BASE": 0x0040,
    "NX_COMPAT": 0x0100,
}
DIRECTORY_IMPORT = 1
DIRECTORY_RESOURCE = 2
DIRECTORY_BASERELOC = 5
DIRECTORY_LOAD_CONFIG = 10
DIRECTORY_DELAY_IMPORT = 13
# DependentLoadFlags (a WORD) in the 64-bit load configuration, and the flag
# that confines the loader to System32.
DEPENDENT_LOAD_FLAGS_OFFSET = 0x4E
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800
RT_ICON = 3
RT_VERSION = 16
RT_GROUP_ICON = 14
RT_MANIFEST = 24

# DLLs that every Windows has in its system folder. msvcrt.dll is the C
# runtime that mingw-w64 builds on; the api-ms-win-* sets are the system's
# own forwarders.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll",
    "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "uxtheme.dll", "version.dll",
}


class PEImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe_offset = self.u32(0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        coff = pe_offset + 4
        (self.machine, section_count, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, coff)
        optional = coff + 20
        self.magic = self.u16(optional)
        if self.magic != PE32_PLUS_MAGIC:
            raise ValueError(f"optional header magic {self.magic:#x} is not PE32+")
        self.checksum_offset = optional + 64
        self.checksum = self.u32(self.checksum_offset)
        self.subsystem = self.u16(optional + 68)
        self.dll_characteristics = self.u16(optional + 70)
        directory_count = self.u32(optional + 108)
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i)
                            for i in range(directory_count)]
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            _, virtual_size, address, raw_size, raw_offset = struct.unpack_from(
                "<8sIIII", data, table + 40 * i)
            self.sections.append((address, max(virtual_size, raw_size), raw_offset))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def offset(self, rva):
        for address, size, raw_offset in self.sections:
            if address <= rva < address + size:
                return raw_offset + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def c_string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imported_dlls(self):
        names = []
        rva, _ = self.directory(DIRECTORY_IMPORT)
        if rva:
            at = self.offset(rva)
            while True:
                descriptor = struct.unpack_from("<IIIII", self.data, at)
                if descriptor == (0, 0, 0, 0, 0):
                    break
                names.append(self.c_string(descriptor[3]))
                at += 20
        rva, _ = self.directory(DIRECTORY_DELAY_IMPORT)
        if rva:
            at = self.offset(rva)
            while True:
                descriptor = struct.unpack_from("<8I", self.data, at)
                if not any(descriptor):
                    break
                names.append(self.c_string(descriptor[1]))
                at += 32
        return names

    def resources(self):
        """{type id: {name id: [data bytes per language]}}; named entries are
        kept under their name text."""
        rva, _ = self.directory(DIRECTORY_RESOURCE)
        if not rva:
            return {}
        base = self.offset(rva)

        def entries(directory_offset):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory_offset + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, base + directory_offset + 16 + 8 * i)
                if name & 0x80000000:
                    at = base + (name & 0x7FFFFFFF)
                    length = self.u16(at)
                    name = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield name, target

        def leaf(target):
            data_rva, size, _, _ = struct.unpack_from("<IIII", self.data, base + target)
            start = self.offset(data_rva)
            return self.data[start:start + size]

        result = {}
        for type_id, type_target in entries(0):
            names = result.setdefault(type_id, {})
            for name_id, name_target in entries(type_target & 0x7FFFFFFF):
                names[name_id] = [leaf(target) for _, target in entries(name_target & 0x7FFFFFFF)]
        return result


def check_image(image, faults):
    if image.machine != IMAGE_FILE_MACHINE_AMD64:
        faults.append(f"machine {image.machine:#x} is not AMD64")
    if image.subsystem != IMAGE_SUBSYSTEM_WINDOWS_GUI:
        faults.append(f"subsystem {image.subsystem} is not the Windows GUI")
    for name, flag in DLL_CHARACTERISTICS.items():
        if not image.dll_characteristics & flag:
            faults.append(f"DllCharacteristics {image.dll_characteristics:#06x} lacks {name}")
    if image.characteristics & IMAGE_FILE_RELOCS_STRIPPED or image.directory(DIRECTORY_BASERELOC)[1] == 0:
        faults.append("no base relocations: the image cannot be placed at a random address")


def pe_checksum(data, checksum_offset):
    """The image checksum as the system computes it: 16-bit words summed with
    the carries folded back, the checksum field counted as 0, plus the file
    length."""
    blanked = data[:checksum_offset] + b"\0\0\0\0" + data[checksum_offset + 4:]
    blanked += b"\0" * (len(blanked) % 2)
    total = 0
    for (word,) in struct.iter_unpack("<H", blanked):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def check_load_config(image, faults):
    rva, size = image.directory(DIRECTORY_LOAD_CONFIG)
    if rva == 0 or size == 0:
        faults.append("no load configuration directory: DLLs the exe imports may be taken from its folder")
        return
    try:
        at = image.offset(rva)
    except ValueError as error:
        faults.append(f"load configuration directory: {error}")
        return
    recorded = image.u32(at)
    if recorded != size:
        faults.append(f"load configuration directory size {size:#x} differs from its Size field {recorded:#x}")
    if recorded < DEPENDENT_LOAD_FLAGS_OFFSET + 2:
        faults.append(f"load configuration of {recorded:#x} bytes does not reach DependentLoadFlags")
        return
    flags = image.u16(at + DEPENDENT_LOAD_FLAGS_OFFSET)
    if flags != LOAD_LIBRARY_SEARCH_SYSTEM32:
        faults.append(f"DependentLoadFlags {flags:#06x} is not LOAD_LIBRARY_SEARCH_SYSTEM32")
    if image.checksum != 0 and image.checksum != pe_checksum(image.data, image.checksum_offset):
        faults.append(f"image checksum {image.checksum:#x} is wrong: "
                      f"{pe_checksum(image.data, image.checksum_offset):#x} expected")


def check_imports(image, faults):
    dlls = image.imported_dlls()
    if not dlls:
        faults.append("no imports found")
    for dll in dlls:
        lower = dll.lower()
        if lower not in SYSTEM_DLLS and not lower.startswith("api-ms-win-"):
            faults.append(f"imports {dll}, which is not a system DLL")


def check_manifest(resources, source_manifest, faults):
    manifests = resources.get(RT_MANIFEST, {})
    if list(manifests) != [1] or len(manifests[1]) != 1:
        faults.append(f"expected one manifest, resource 1 of type 24; found {list(manifests) or 'none'}")
        return
    embedded = manifests[1][0]
    if embedded != source_manifest:
        faults.append("the embedded manifest differs from the source manifest")
    if b"activeCodePage" in embedded:
        faults.append("the manifest sets the process code page; the program has to keep the system's ANSI code page")


def check_main_icon(resources, faults):
    groups = resources.get(RT_GROUP_ICON, {})
    if not groups or any(not isinstance(name, int) for name in groups):
        faults.append("the main icon has to be a group icon with a numeric ID, and no named group may precede it")
        return
    group = groups[min(groups)][0]
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    if kind != 1 or count != 1:
        faults.append(f"the main icon holds {count} images, not one")
        return
    width, height, colours, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
    if (width, height, colours, bits) != (16, 16, 0, 8):
        faults.append(f"the main icon is {width}x{height}, {bits} bits, colour count {colours}; "
                      "expected 16x16 in 256 colours")
    image = resources.get(RT_ICON, {}).get(icon_id, [b""])[0]
    if len(image) < 40:
        faults.append(f"icon image {icon_id} is missing")
        return
    _, bitmap_width, bitmap_height, _, bitmap_bits = struct.unpack_from("<IiiHH", image, 0)
    if (bitmap_width, bitmap_height, bitmap_bits) != (16, 32, 8):
        faults.append(f"icon image {icon_id} is {bitmap_width}x{bitmap_height // 2} in {bitmap_bits} bits")
        return
    and_mask = image[40 + 4 * 256 + 16 * 16:]
    if len(and_mask) != 4 * 16 or any(and_mask):
        faults.append("the main icon has transparent pixels (its AND mask is not all zero)")


def version_string(block, key):
    """The value of one StringFileInfo entry, or None."""
    key_bytes = (key + "\0").encode("utf-16-le")
    at = block.find(key_bytes)
    if at < 0:
        return None
    value_at = (at + len(key_bytes) + 3) & ~3
    end = value_at
    while end + 1 < len(block) and block[end:end + 2] != b"\0\0":
        end += 2
    return block[value_at:end].decode("utf-16-le")


def check_authors(resources, faults):
    """CompanyName and LegalCopyright name the holder and year of LICENSE."""
    blocks = [data for datas in resources.get(RT_VERSION, {}).values() for data in datas]
    match = re.search(r"^Copyright \(c\) (\d{4}) (.+)$", LICENSE.read_text(encoding="utf-8"), re.MULTILINE)
    if not blocks or not match:
        faults.append(f"no version resource, or no copyright line in {LICENSE}")
        return
    year, holder = match.group(1), match.group(2).strip()
    authors = AUTHORS_IN_JAPANESE.get(holder, holder)
    company = version_string(blocks[0], "CompanyName")
    copyright_text = version_string(blocks[0], "LegalCopyright")
    if company != authors:
        faults.append(f"the version resource's CompanyName is {company!r}, not the licence's holder {authors!r}")
    if copyright_text != f"Copyright © {year} {authors}":
        faults.append(f"the version resource's LegalCopyright is {copyright_text!r}; "
                      f"the licence says {year} {holder}")


def check_version(resources, version, product_name, faults):
    blocks = [data for datas in resources.get(RT_VERSION, {}).values() for data in datas]
    if len(blocks) != 1:
        faults.append(f"expected one version resource, found {len(blocks)}")
        return
    block = blocks[0]
    fixed = block.find(struct.pack("<I", 0xFEEF04BD))
    parts = [int(part) for part in version.split(".")] + [0, 0, 0, 0]
    expected = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
    if fixed < 0 or struct.unpack_from("<II", block, fixed + 8) != expected:
        faults.append(f"the version resource does not carry file version {version}")
    for key, value in (("ProductName", product_name), ("FileVersion", version)):
        key_bytes = (key + "\0").encode("utf-16-le")
        value_bytes = (value + "\0").encode("utf-16-le")
        at = block.find(key_bytes)
        if at < 0:
            faults.append(f"the version resource has no {key}")
            continue
        value_at = (at + len(key_bytes) + 3) & ~3
        if block[value_at:value_at + len(value_bytes)] != value_bytes:
            faults.append(f"the version resource's {key} is not {value!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--product-name", required=True)
    arguments = parser.parse_args()

    with open(arguments.exe, "rb") as exe:
        image = PEImage(exe.read())
    with open(arguments.manifest, "rb") as manifest:
        source_manifest = manifest.read()

    faults = []
    check_image(image, faults)
    check_load_config(image, faults)
    check_imports(image, faults)
    resources = image.resources()
    check_manifest(resources, source_manifest, faults)
    check_main_icon(resources, faults)
    check_version(resources, arguments.version, arguments.product_name, faults)
    check_authors(resources, faults)

    for fault in faults:
        print(f"{arguments.exe}: {fault}")
    if faults:
        return 1
    print(f"{arguments.exe}: imports {', '.join(image.imported_dlls())}; hardened; DependentLoadFlags System32; "
          "manifest, icon and version as built")
    return 0


if __name__ == "__main__":
    sys.exit(main())
