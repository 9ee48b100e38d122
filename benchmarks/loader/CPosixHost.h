#pragma once

// A host on Linux with real file I/O, for loading a settings file in a whole
// process as the program does, so that the load can be timed against other
// programs on the same file. Files come from the file system by their UTF-8
// paths; the code page 932 decoding is the one of the fake host, which the
// unit tests check against the Windows behaviour.
//
// Only the services a load uses work: the file system and the decoding. The
// others belong to the window and the pointer switch, which these programs
// never run; they fail with a message on stderr so that a caller that wrongly
// reaches them cannot mistake a silent answer for a real one.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/CHostServices.h"

namespace kirva::bench {

class CPosixHost : public CHostServices {
public:
    std::u16string AppDirectory() override;
    std::u16string ExeBaseName() override;
    std::u16string AppTitle() override;
    std::int32_t ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption) override;

    // True for a regular file; a directory, a device or a missing path is no file.
    bool FileExists(std::u16string_view path) override;
    std::unique_ptr<CHostFile> OpenFileForRead(std::u16string_view path) override;
    std::int32_t FileLength(std::u16string_view path) override;
    // Nanoseconds since the Unix epoch.
    HostFileTime FileModificationTime(std::u16string_view path) override;
    std::size_t DecodeAnsi(std::span<const std::byte> bytes, std::span<char16_t> text) override;

    std::int32_t CreateRegistryKey(HostKey key, std::u16string_view subKey, std::uint32_t reserved,
                                   std::u16string_view keyClass, std::uint32_t options, std::uint32_t samDesired,
                                   const HostSecurityAttributes& security, HostKey& result,
                                   std::uint32_t& disposition) override;
    std::int32_t SetRegistryValue(HostKey key, std::u16string_view valueName, std::uint32_t reserved,
                                  std::uint32_t type, std::span<const std::byte> data) override;
    std::int32_t CloseRegistryKey(HostKey key) override;
    std::int32_t SetSystemParameter(std::uint32_t action, std::uint32_t uiParam, std::uint32_t* pvParam,
                                    std::uint32_t winIni) override;
};

} // namespace kirva::bench
