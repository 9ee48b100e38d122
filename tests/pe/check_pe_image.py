#!/usr/bin/env python3
"""Checks the built KIRVA_pointer.exe as a PE file.

- a 64-bit Windows GUI program;
- it imports statically from KnownDLLs only, which the loader takes from the
  system folder alone, never from the exe's folder, on Windows 7 and every
  later Windows; and only functions that Windows 7 SP1 x64 has, so that it
  starts there (a newer function has to be looked up at run time);
- it is hardened: ASLR with high-entropy addresses (and the relocations that
  ASLR needs) and DEP;
- it is aware of Remote Desktop session hosts, and its image checksum is right;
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

import pefile

LICENSE = pathlib.Path(__file__).resolve().parents[2] / "LICENSE"
# The product name is the application title, which this header holds for the
# program's texts and its resource script alike.
TITLE_HEADER = pathlib.Path(__file__).resolve().parents[2] / "common" / "MAppTitle.h"
# The licence's holder is written in English; the Japanese version resource
# names the same authors this way.
AUTHORS_IN_JAPANESE = {"KIRVA_pointer developers": "KIRVA_pointer 開発チーム"}

HARDENING_FLAGS = ("HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT")
DIRECTORY_BASERELOC = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]
RT_ICON = pefile.RESOURCE_TYPE["RT_ICON"]
RT_VERSION = pefile.RESOURCE_TYPE["RT_VERSION"]
RT_GROUP_ICON = pefile.RESOURCE_TYPE["RT_GROUP_ICON"]
RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]

# The DLLs that are KnownDLLs (HKLM\SYSTEM\CurrentControlSet\Control\
# Session Manager\KnownDLLs) on 64-bit Windows 7 and on every later Windows,
# and ntdll.dll, which the loader itself is part of. The loader maps these
# from the system folder alone, so no DLL of the same name planted beside the
# exe is ever loaded in their place; the flag that confines the static imports
# of other DLLs to System32 came only with Windows 10 1607. Any other DLL
# (comctl32, uxtheme, version, ...) is loaded at run time, after the DLL search
# is confined to System32. msvcrt.dll is the C runtime that mingw-w64 builds
# on.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "difxapi.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ntdll.dll", "ole32.dll",
    "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "wldap32.dll", "ws2_32.dll",
}


# Windows versions as (major, minor).
WINDOWS_XP = (5, 1)
WINDOWS_XP_X64 = (5, 2)  # the first 64-bit Windows, with Server 2003
WINDOWS_VISTA = (6, 0)
WINDOWS_7 = (6, 1)
VERSION_NAMES = {WINDOWS_XP: "Windows XP", WINDOWS_XP_X64: "Windows XP x64", WINDOWS_VISTA: "Windows Vista",
                 WINDOWS_7: "Windows 7", (6, 2): "Windows 8", (6, 3): "Windows 8.1", (10, 0): "Windows 10"}
# The oldest Windows the exe has to start on: 64-bit Windows 7 with SP1.
OLDEST_WINDOWS = WINDOWS_7


def since(version, names):
    return {name: version for name in names.split()}


# Every function the exe may import, by DLL, with the first Windows that has
# it (the 64-bit one where the function is one of x64's). A function that is
# not here fails the check: look it up in the documentation and add it, or,
# when it is newer than OLDEST_WINDOWS, look it up at run time instead.
# Besides those the program calls, the list holds the C runtime's and the
# C++ runtime's (msvcrt.dll, and kernel32 for threads and unwinding).
ALLOWED_IMPORTS = {
    "advapi32.dll": since(WINDOWS_XP, "RegCloseKey RegCreateKeyExW RegOpenKeyExW RegSetValueExW RegQueryValueExW"),
    "gdi32.dll": since(WINDOWS_XP, """CreateFontIndirectW DeleteObject GetDeviceCaps GetObjectW GetStockObject
        GetTextExtentPoint32W GetTextMetricsW SelectObject SetBkColor SetBkMode SetDCBrushColor SetTextColor"""),
    "kernel32.dll": {
        **since(WINDOWS_XP, """AddVectoredExceptionHandler CloseHandle CreateEventA CreateEventW CreateFileW
            CreateMutexW CreateSemaphoreA DeleteCriticalSection DuplicateHandle EnterCriticalSection
            FormatMessageA FormatMessageW FreeLibrary GetCurrentProcess GetCurrentProcessId GetCurrentThread
            GetCurrentThreadId GetFileAttributesExW GetFileAttributesW GetFileSizeEx GetFileTime GetHandleInformation
            GetLastError GetModuleFileNameW GetModuleHandleA GetModuleHandleW GetProcAddress GetProcessAffinityMask
            GetStartupInfoW GetSystemTimeAsFileTime GetThreadContext GetThreadPriority GetTickCount
            InitializeCriticalSection IsDBCSLeadByteEx IsDebuggerPresent LeaveCriticalSection
            LoadLibraryExW LoadLibraryW LocalFree MulDiv MultiByteToWideChar OpenMutexW OpenProcess
            OutputDebugStringA ProcessIdToSessionId QueryPerformanceCounter QueryPerformanceFrequency RaiseException
            ReadFile ReleaseMutex ReleaseSemaphore RemoveVectoredExceptionHandler ResetEvent ResumeThread
            RtlCaptureContext SetEvent SetLastError SetProcessAffinityMask SetThreadContext
            SetThreadPriority SetUnhandledExceptionFilter Sleep SuspendThread TerminateProcess TlsAlloc TlsFree
            TlsGetValue TlsSetValue TryEnterCriticalSection VirtualProtect VirtualQuery WaitForMultipleObjects
            WaitForSingleObject WideCharToMultiByte"""),
        **since(WINDOWS_XP_X64, "RtlLookupFunctionEntry RtlUnwindEx RtlVirtualUnwind __C_specific_handler"),
        **since(WINDOWS_VISTA, "GetTickCount64"),
    },
    "msvcrt.dll": since(WINDOWS_XP, """___lc_codepage_func ___mb_cur_max_func __iob_func __set_app_type
        __setusermatherr __wgetmainargs __winitenv
        _amsg_exit _beginthreadex _cexit _close _commode _endthreadex _errno _fmode _initterm _onexit _read _setjmp
        _strdup _ultoa _vscprintf _vsnprintf _wcmdln abort calloc exit fprintf fputc fputs free fwrite getenv ldexp
        localeconv longjmp malloc memchr memcmp memcpy memmove memset printf realloc signal strchr strcmp strerror
        strlen strncmp strtoul vfprintf wcslen"""),
    "user32.dll": since(WINDOWS_XP, """AdjustWindowRectEx AllowSetForegroundWindow BringWindowToTop CreateWindowExW
        DefWindowProcW DestroyIcon DestroyWindow DispatchMessageW EnableWindow EnumThreadWindows EnumWindows FillRect
        FindWindowExW FindWindowW GetActiveWindow GetClassNameW GetClientRect GetDC GetFocus GetForegroundWindow GetLastActivePopup GetMessageW
        GetMonitorInfoW GetParent GetSysColor GetSystemMetrics GetWindowLongPtrW GetWindowThreadProcessId IsChild
        IsDialogMessageW IsIconic IsWindow IsWindowVisible LoadCursorW LoadImageW MessageBoxW MonitorFromWindow
        MsgWaitForMultipleObjectsEx PeekMessageW PostMessageW PostQuitMessage RedrawWindow RegisterClassExW
        ReleaseDC SendMessageW SetCursor SetFocus SetForegroundWindow SetWindowLongPtrW SetWindowPos ShowWindow
        ShowWindowAsync SystemParametersInfoW TranslateMessage"""),
}


def version_name(version):
    return VERSION_NAMES.get(version, f"Windows {version[0]}.{version[1]}")


def load_image(data):
    image = pefile.PE(data=data)
    if image.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS:
        raise ValueError(f"optional header magic {image.OPTIONAL_HEADER.Magic:#x} is not PE32+")
    return image


def directory(image, index):
    """The (RVA, size) of a data directory; (0, 0) where the image has none."""
    directories = image.OPTIONAL_HEADER.DATA_DIRECTORY
    if index >= len(directories):
        return 0, 0
    return directories[index].VirtualAddress, directories[index].Size


def imported_dlls(image):
    descriptors = getattr(image, "DIRECTORY_ENTRY_IMPORT", []) + getattr(image, "DIRECTORY_ENTRY_DELAY_IMPORT", [])
    return [descriptor.dll.decode("ascii") for descriptor in descriptors]


def resources(image):
    """{type id: {name id: [data bytes per language]}}; named entries are
    kept under their name text."""

    def key(entry):
        return entry.id if entry.name is None else str(entry.name)

    result = {}
    if not hasattr(image, "DIRECTORY_ENTRY_RESOURCE"):
        return result
    for type_entry in image.DIRECTORY_ENTRY_RESOURCE.entries:
        names = result.setdefault(key(type_entry), {})
        for name_entry in type_entry.directory.entries:
            names[key(name_entry)] = [image.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
                                      for language in name_entry.directory.entries]
    return result


def check_image(image, faults):
    machine = image.FILE_HEADER.Machine
    if machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]:
        faults.append(f"machine {machine:#x} is not AMD64")
    subsystem = image.OPTIONAL_HEADER.Subsystem
    if subsystem != pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]:
        faults.append(f"subsystem {subsystem} is not the Windows GUI")
    for name in HARDENING_FLAGS:
        if not getattr(image.OPTIONAL_HEADER, f"IMAGE_DLLCHARACTERISTICS_{name}"):
            faults.append(f"DllCharacteristics {image.OPTIONAL_HEADER.DllCharacteristics:#06x} lacks {name}")
    if image.FILE_HEADER.IMAGE_FILE_RELOCS_STRIPPED or directory(image, DIRECTORY_BASERELOC)[1] == 0:
        faults.append("no base relocations: the image cannot be placed at a random address")
    if not image.OPTIONAL_HEADER.IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE:
        faults.append(f"DllCharacteristics {image.OPTIONAL_HEADER.DllCharacteristics:#06x} lacks "
                      "TERMINAL_SERVER_AWARE: on a Remote Desktop session host Windows would apply its legacy "
                      "compatibility handling (link with --tsaware)")


def check_checksum(image, faults):
    checksum = image.OPTIONAL_HEADER.CheckSum
    if checksum != image.generate_checksum():
        faults.append(f"image checksum {checksum:#x} is wrong: {image.generate_checksum():#x} expected")


def check_imports(image, faults):
    dlls = imported_dlls(image)
    if not dlls:
        faults.append("no imports found")
    for dll in dlls:
        if dll.lower() not in KNOWN_DLLS:
            faults.append(f"imports {dll}, which is no KnownDLL of Windows 7 and later: Windows may load a {dll} "
                          "planted in the exe's folder in its place; load it at run time, once the DLL search is "
                          "confined to System32")


def imported_functions(image):
    """(DLL in lower case, function name or None for an ordinal, ordinal) of
    every import, delay-loaded ones included."""
    descriptors = getattr(image, "DIRECTORY_ENTRY_IMPORT", []) + getattr(image, "DIRECTORY_ENTRY_DELAY_IMPORT", [])
    return [(descriptor.dll.decode("ascii").lower(), entry.name.decode("ascii") if entry.name else None, entry.ordinal)
            for descriptor in descriptors for entry in descriptor.imports]


def check_oldest_windows(image, faults, allowed=None, oldest=OLDEST_WINDOWS):
    """Every imported function exists on the oldest supported Windows."""
    allowed = ALLOWED_IMPORTS if allowed is None else allowed
    for dll, name, ordinal in imported_functions(image):
        if name is None:
            faults.append(f"imports ordinal {ordinal} of {dll}: import functions by name, so that they can be checked")
            continue
        version = allowed.get(dll, {}).get(name)
        if version is None:
            faults.append(f"imports {name} from {dll}, which is not in the list of imports known to {version_name(oldest)}:"
                          " add it with the first Windows that has it, or look it up at run time")
        elif version > oldest:
            faults.append(f"imports {name} from {dll}, which {version_name(oldest)} lacks (it came with "
                          f"{version_name(version)}): look it up at run time")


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


def version_strings(image):
    """The StringFileInfo entries of the first version resource, the first
    string table's value where tables repeat a key."""
    strings = {}
    for info in getattr(image, "FileInfo", [[]])[0]:
        for table in getattr(info, "StringTable", []):
            for key, value in table.entries.items():
                strings.setdefault(key.decode("utf-8"), value.decode("utf-8"))
    return strings


def check_authors(image, resources, faults):
    """CompanyName and LegalCopyright name the holder and year of LICENSE."""
    match = re.search(r"^Copyright \(c\) (\d{4}) (.+)$", LICENSE.read_text(encoding="utf-8"), re.MULTILINE)
    if not resources.get(RT_VERSION) or not match:
        faults.append(f"no version resource, or no copyright line in {LICENSE}")
        return
    year, holder = match.group(1), match.group(2).strip()
    authors = AUTHORS_IN_JAPANESE.get(holder, holder)
    strings = version_strings(image)
    company = strings.get("CompanyName")
    copyright_text = strings.get("LegalCopyright")
    if company != authors:
        faults.append(f"the version resource's CompanyName is {company!r}, not the licence's holder {authors!r}")
    if copyright_text != f"Copyright © {year} {authors}":
        faults.append(f"the version resource's LegalCopyright is {copyright_text!r}; "
                      f"the licence says {year} {holder}")


def app_title():
    """The application title as the shared header defines it."""
    text = TITLE_HEADER.read_text(encoding="utf-8")
    match = re.search(r'^#define KIRVA_APP_TITLE "([^"]*)"$', text, re.MULTILINE)
    if match is None:
        sys.exit(f"{TITLE_HEADER} defines no KIRVA_APP_TITLE")
    return match.group(1)


def check_version(image, resources, version, product_name, faults):
    blocks = [data for datas in resources.get(RT_VERSION, {}).values() for data in datas]
    if len(blocks) != 1:
        faults.append(f"expected one version resource, found {len(blocks)}")
        return
    parts = [int(part) for part in version.split(".")] + [0, 0, 0, 0]
    expected = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
    fixed = getattr(image, "VS_FIXEDFILEINFO", [None])[0]
    if fixed is None or (fixed.FileVersionMS, fixed.FileVersionLS) != expected:
        faults.append(f"the version resource does not carry file version {version}")
    strings = version_strings(image)
    for key, value in (("ProductName", product_name), ("FileVersion", version)):
        if key not in strings:
            faults.append(f"the version resource has no {key}")
        elif strings[key] != value:
            faults.append(f"the version resource's {key} is not {value!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--version", required=True)
    arguments = parser.parse_args()

    with open(arguments.exe, "rb") as exe:
        image = load_image(exe.read())
    with open(arguments.manifest, "rb") as manifest:
        source_manifest = manifest.read()

    faults = []
    check_image(image, faults)
    check_checksum(image, faults)
    check_imports(image, faults)
    check_oldest_windows(image, faults)
    resource_data = resources(image)
    check_manifest(resource_data, source_manifest, faults)
    check_main_icon(resource_data, faults)
    check_version(image, resource_data, arguments.version, app_title(), faults)
    check_authors(image, resource_data, faults)

    for fault in faults:
        print(f"{arguments.exe}: {fault}")
    if faults:
        return 1
    print(f"{arguments.exe}: imports {', '.join(imported_dlls(image))}, {len(imported_functions(image))} functions "
          f"that {version_name(OLDEST_WINDOWS)} has, all from KnownDLLs; hardened; aware of Remote Desktop "
          "session hosts; image checksum; "
          "manifest, icon and version as built")
    return 0


if __name__ == "__main__":
    sys.exit(main())
