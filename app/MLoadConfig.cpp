// The load configuration of the exe, named _load_config_used as the image
// format's tools expect. Its DependentLoadFlags (the field that mingw-w64's
// headers still call Reserved1) has the loader resolve the exe's static
// imports from System32 alone (Windows 10 version 1607 on; older systems
// ignore it), so that not even a DLL loaded before wWinMain is taken from the
// exe's folder. Every other field is 0: no security cookie, no SEH table, no
// control-flow guard, the system's defaults for the heap.
//
// The linker of this toolchain does not point the image's load configuration
// directory at the object by itself; fill_load_config.py does so after the
// link (see CMakeLists.txt), with the object's own Size field as the
// directory's size.

#include <cstddef>

#include "host/win32/MWinAPI.h"

namespace {

constexpr IMAGE_LOAD_CONFIG_DIRECTORY64 LoadConfig() {
    IMAGE_LOAD_CONFIG_DIRECTORY64 config{};
    config.Size = sizeof(config);
    config.Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32;
    return config;
}

} // namespace

static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY64, Reserved1) == 0x4E,
              "DependentLoadFlags lies at offset 0x4E of the 64-bit load configuration");

// Constant-initialised (constinit), so that it is in the file as the loader
// reads it, before any code of the program runs; kept (used) although no code
// refers to it.
extern "C" __attribute__((used)) constinit const IMAGE_LOAD_CONFIG_DIRECTORY64 kLoadConfig __asm__(
    "_load_config_used") = LoadConfig();
