#pragma once

// UTF-16 text between the portable side (char16_t) and the W functions
// (wchar_t, also UTF-16 on Windows). The copies are NUL-terminated, as the
// functions need.

#include <string>
#include <string_view>

namespace kirva {

inline std::wstring ToWide(std::u16string_view text) { return {text.begin(), text.end()}; }

inline std::u16string FromWide(std::wstring_view text) { return {text.begin(), text.end()}; }

} // namespace kirva
