#pragma once

// Text helpers: the program's texts are UTF-16 (u"" literals), Win32 takes
// wchar_t, and the driver prints UTF-8.

#include <string>
#include <string_view>

namespace kirva::wine {

// wchar_t is UTF-16 on Windows, so the program's u16 texts convert losslessly.
inline std::wstring Wide(std::u16string_view text) {
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

std::string Utf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Makes control characters visible in a report: CR LF as \r\n, so that the
// line break of a message box reads unambiguously.
std::wstring Visible(std::wstring_view text);

// "0x" and eight upper-case hexadecimal digits.
std::wstring Hex32(unsigned long value);

// The last component of a path: "user32.dll" for "C:\\windows\\system32\\user32.dll".
std::wstring FileNameOf(const std::wstring& path);

bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);

} // namespace kirva::wine
