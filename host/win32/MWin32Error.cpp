/*
 * Turns a Win32 error code into an error that can be thrown or shown. The system supplies the
 * text, a fixed text stands in when it has none, and the throwing function builds on the same
 * conversion.
 */
#include "host/win32/MWin32Error.h"

#include <memory>

#include "common/MTexts.h"

namespace kirva {

namespace {

// Frees the buffer that FormatMessageW allocates.
struct LocalFreeDeleter {
    void operator()(wchar_t* buffer) const noexcept { ::LocalFree(buffer); }
};

// The number shown for a failure that the system reported without a code.
constexpr DWORD kFailureWithoutCode = 0x80004005U; // E_FAIL

} // namespace

std::u16string Win32ErrorDescription(DWORD code) {
    wchar_t* raw = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
    // Takes ownership before the result is checked, so the buffer is freed on both returns and
    // also if building the string throws.
    const std::unique_ptr<wchar_t, LocalFreeDeleter> buffer(raw);
    if (length == 0 || buffer == nullptr) {
        return std::u16string(texts::kUnexpectedError);
    }
    std::u16string description(buffer.get(), buffer.get() + length);
    while (!description.empty() && (description.back() == u'\r' || description.back() == u'\n')) {
        description.pop_back();
    }
    return description;
}

CAppError Win32Error(DWORD code) {
    if (code == ERROR_SUCCESS) {
        code = kFailureWithoutCode;
    }
    // The cast keeps the bit pattern: 0x80004005 becomes the negative number -2147467259.
    return {static_cast<std::int32_t>(code), Win32ErrorDescription(code)};
}

void ThrowLastWin32Error() { throw Win32Error(::GetLastError()); }

} // namespace kirva
