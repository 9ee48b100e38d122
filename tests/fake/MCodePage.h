#pragma once

// Text conversions of the fake host and of the other native hosts of the
// tests and benchmarks: code page 932 (Shift-JIS as Windows extends it) to and
// from UTF-16, built on glibc's iconv.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kirva::testing {

// Converts with iconv in one pass; an invalid input byte becomes replacement
// and the conversion goes on with the next byte.
std::string Iconv(const char* to, const char* from, std::string_view input, std::string_view replacement);

// UTF-16LE bytes, as iconv writes them, as a text.
std::u16string FromUtf16Le(std::string_view bytes);

// Decodes code page 932 bytes exactly as the system's converter does, invalid
// sequences included (see MCp932Cases.h), into out, which has room for a unit
// a byte. Returns the count of units written.
std::size_t DecodeCp932(std::span<const std::byte> bytes, char16_t* out) noexcept;

// The same, appending to text.
void AppendCp932AsUtf16(std::span<const std::byte> bytes, std::u16string& text);

} // namespace kirva::testing
