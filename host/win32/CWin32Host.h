#pragma once

// The host services on Windows, through the Unicode (W) functions.

#include "host/CHostServices.h"
#include "host/win32/MWinAPI.h"

namespace kirva {

class CWin32Host final : public CHostServices {
public:
    CWin32Host() = default;

    // The window that owns every message box from now on, so that a box is
    // modal to it and centred over it. Before the main window is shown a box
    // has no owner; null returns to that.
    void SetOwnerWindow(HWND owner) noexcept { mOwner = owner; }

    std::u16string AppDirectory() override;
    std::u16string ExeBaseName() override;
    std::u16string AppTitle() override;

    std::int32_t ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption) override;

    bool FileExists(std::u16string_view path) override;
    std::unique_ptr<CHostFile> OpenFileForRead(std::u16string_view path) override;
    std::int32_t FileLength(std::u16string_view path) override;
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

private:
    HWND mOwner = nullptr;
};

} // namespace kirva
