#pragma once

// A file opened for reading through CreateFileW; the handle is closed when
// the object goes.

#include "host/CHostServices.h"
#include "host/win32/CWinHandle.h"

namespace kirva {

class CWin32File final : public CHostFile {
public:
    explicit CWin32File(CFileHandle handle) noexcept : mHandle(std::move(handle)) {}

    std::size_t Read(std::span<std::byte> buffer) override;

private:
    CFileHandle mHandle;
};

} // namespace kirva
