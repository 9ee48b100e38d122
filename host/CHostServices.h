#pragma once

// The operating-system services that the rest of the program relies on, behind
// one interface, so that everything above it also runs (and is tested) without
// Windows. Text is UTF-16 on every host, so lengths count UTF-16 code units
// exactly as they do on Windows.
//
// Services that report through a return code (the registry and the pointer
// reload) never throw. Every other service raises a CAppError carrying the
// host's error number and description when it fails.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kirva {

// An open registry key as the host hands it out; 0 means that no key is open.
using HostKey = std::uintptr_t;

// A file's last-write time. Only stored and compared for equality.
using HostFileTime = std::uint64_t;

// Registry constants, with the values the Windows API gives them.
inline constexpr HostKey kHkeyCurrentUser = 0x80000001U;
inline constexpr std::uint32_t kRegOptionNonVolatile = 0;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003FU;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

// SystemParametersInfo action that makes the system reload the user's pointers.
inline constexpr std::uint32_t kSpiSetCursors = 0x57;

// The security attributes handed to the key creation. The host builds its
// SECURITY_ATTRIBUTES record from these, with the length field holding the
// record's own size and no security descriptor: the key gets the default
// security of its parent.
struct HostSecurityAttributes {
    bool bInheritHandle = false;
};

// A file opened for reading. Closing happens when the object is destroyed, so
// the file is closed on every way out of the code that opened it.
class CHostFile {
public:
    CHostFile() = default;
    CHostFile(const CHostFile&) = delete;
    CHostFile& operator=(const CHostFile&) = delete;
    virtual ~CHostFile() = default;

    // Reads the next raw bytes of the file into buffer, from the start of the
    // file on: as many as buffer holds, unless the file ends first. Returns
    // how many were read; fewer than asked for only at the end of the file.
    virtual std::size_t Read(std::span<std::byte> buffer) = 0;
};

class CHostServices {
public:
    CHostServices() = default;
    CHostServices(const CHostServices&) = delete;
    CHostServices& operator=(const CHostServices&) = delete;
    virtual ~CHostServices() = default;

    // Facts about the running executable.
    // Full path of its directory, with or without a trailing backslash.
    virtual std::u16string AppDirectory() = 0;
    // Its file name without directory and extension: KIRVA_pointer for KIRVA_pointer.exe.
    virtual std::u16string ExeBaseName() = 0;
    // The fixed application title that every message box bears.
    virtual std::u16string AppTitle() = 0;

    // A modal message box. text breaks lines at CR LF; style holds MessageBox
    // style flags. Returns the code of the button that closed it (IDOK 1, IDCANCEL 2).
    virtual std::int32_t ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption) = 0;

    // The file system.
    // True only for a file that is not a directory and has neither the hidden
    // nor the system attribute; read-only and archive files count.
    virtual bool FileExists(std::u16string_view path) = 0;
    virtual std::unique_ptr<CHostFile> OpenFileForRead(std::u16string_view path) = 0;
    virtual std::int32_t FileLength(std::u16string_view path) = 0;
    virtual HostFileTime FileModificationTime(std::u16string_view path) = 0;

    // Decodes bytes in the system's ANSI code page (932 on a Japanese system)
    // into text, which has room for at least as many code units as there are
    // bytes: no ANSI code page makes more. Returns the count of units written,
    // so that a caller decodes into room it has made, with nothing moved.
    virtual std::size_t DecodeAnsi(std::span<const std::byte> bytes, std::span<char16_t> text) = 0;

    // The registry, Unicode forms: CreateRegistryKey, SetRegistryValue and
    // CloseRegistryKey make the calls RegCreateKeyExW, RegSetValueExW and
    // RegCloseKey with these arguments and return their codes; 0 is success.
    virtual std::int32_t CreateRegistryKey(HostKey key, std::u16string_view subKey, std::uint32_t reserved,
                                           std::u16string_view keyClass, std::uint32_t options,
                                           std::uint32_t samDesired, const HostSecurityAttributes& security,
                                           HostKey& result, std::uint32_t& disposition) = 0;
    virtual std::int32_t SetRegistryValue(HostKey key, std::u16string_view valueName, std::uint32_t reserved,
                                          std::uint32_t type, std::span<const std::byte> data) = 0;
    virtual std::int32_t CloseRegistryKey(HostKey key) = 0;

    // Makes the call SystemParametersInfoW; pvParam points at a 32-bit value. Returns
    // the call's result as the API gives it (non-zero for success).
    virtual std::int32_t SetSystemParameter(std::uint32_t action, std::uint32_t uiParam, std::uint32_t* pvParam,
                                            std::uint32_t winIni) = 0;
};

} // namespace kirva
