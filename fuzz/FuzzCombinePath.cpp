// Path joining against a reference model: exactly one backslash between base
// and tail, the tail's leading backslashes dropped and nothing else touched;
// a tail longer than 32,767 characters, or one of exactly 32,767 backslashes,
// raises the overflow error (number 6) and nothing else does.
//
// Input: two bytes give the tail's length (up to 65,535, so that both limits
// are in reach), one byte the base's length, then the base's characters, then
// a pattern repeated to make the tail (backslashes when there is none). A
// byte below 0x80 is that character; a higher one stands for a Japanese
// character, U+3000 + the byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/CAppError.h"
#include "common/MCommon.h"
#include "fuzz/MFuzzCheck.h"

namespace {

using kirva::fuzz::Check;

std::u16string Characters(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += data[i] < 0x80 ? static_cast<char16_t>(data[i]) : static_cast<char16_t>(0x3000 + data[i]);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::size_t tailLength = static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8U;
    const std::size_t baseLength = std::min<std::size_t>(data[2], size - 3);
    const std::u16string base = Characters(data + 3, baseLength);
    std::u16string pattern = Characters(data + 3 + baseLength, size - 3 - baseLength);
    if (pattern.empty()) {
        pattern = u"\\";
    }
    std::u16string tail;
    while (tail.size() < tailLength) {
        tail += pattern;
    }
    tail.resize(tailLength);

    std::size_t leading = 0;
    while (leading < tail.size() && tail[leading] == u'\\') {
        ++leading;
    }
    const bool overflows = tail.size() > 32767 || (tail.size() == 32767 && leading == tail.size());
    std::u16string expected = base;
    if (expected.empty() || expected.back() != u'\\') {
        expected += u'\\';
    }
    expected += tail.substr(leading);

    try {
        const std::u16string joined = kirva::CombinePath(base, tail);
        Check(!overflows, "a join past the limit succeeded");
        Check(joined == expected, "the join differs from the model");
    } catch (const kirva::CAppError& error) {
        Check(overflows, "a join within the limit failed");
        Check(error.Number() == 6, "the overflow error is not number 6");
    }
    return 0;
}
