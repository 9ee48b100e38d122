#include "host/win32/CWin32File.h"

#include "host/win32/MWin32Error.h"

namespace kirva {

std::vector<std::byte> CWin32File::ReadFromStart(std::int32_t byteCount) {
    if (byteCount < 0) {
        throw Win32Error(ERROR_INVALID_PARAMETER);
    }
    LARGE_INTEGER start{};
    if (::SetFilePointerEx(mHandle.Get(), start, nullptr, FILE_BEGIN) == FALSE) {
        const DWORD error = ::GetLastError();
        throw Win32Error(error);
    }
    std::vector<std::byte> bytes(static_cast<std::size_t>(byteCount));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD read = 0;
        const auto wanted = static_cast<DWORD>(bytes.size() - filled);
        if (::ReadFile(mHandle.Get(), bytes.data() + filled, wanted, &read, nullptr) == FALSE) {
            const DWORD error = ::GetLastError();
            throw Win32Error(error);
        }
        if (read == 0) {
            // The file ends before the count asked for: it has become shorter
            // since its length was taken.
            throw Win32Error(ERROR_HANDLE_EOF);
        }
        filled += read;
    }
    return bytes;
}

} // namespace kirva
