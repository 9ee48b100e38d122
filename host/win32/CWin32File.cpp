/*
 * Repeats ReadFile until the buffer is full or the file ends, so a short count means the end.
 */
#include "host/win32/CWin32File.h"

#include <algorithm>

#include "host/win32/MWin32Error.h"

namespace kirva {

std::size_t CWin32File::Read(std::span<std::byte> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        DWORD read = 0;
        // ReadFile takes a 32-bit count, so a larger remainder needs further rounds.
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - filled, MAXDWORD));
        if (::ReadFile(mHandle.Get(), buffer.data() + filled, wanted, &read, nullptr) == FALSE) {
            ThrowLastWin32Error();
        }
        if (read == 0) {
            break; // the end of the file
        }
        filled += read;
    }
    return filled;
}

} // namespace kirva
