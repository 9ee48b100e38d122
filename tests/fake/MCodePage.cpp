#include "tests/fake/MCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kirva::testing {

std::string Iconv(const char* to, const char* from, std::string_view input, std::string_view replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv_open failed");
    }
    std::string output;
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            const std::size_t used = static_cast<std::size_t>(out - output.data());
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = output.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: replace one byte and carry on.
        if (outLeft < replacement.size()) {
            const std::size_t used = static_cast<std::size_t>(out - output.data());
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = output.size() - used;
        }
        std::copy(replacement.begin(), replacement.end(), out);
        out += replacement.size();
        outLeft -= replacement.size();
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    output.resize(static_cast<std::size_t>(out - output.data()));
    return output;
}

std::u16string FromUtf16Le(std::string_view bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8U));
    }
    return text;
}

namespace {

constexpr char16_t kDefaultChar = u'\u30FB'; // what the system puts for a byte sequence it cannot map

constexpr bool IsLeadByte(unsigned b) noexcept { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The characters of code page 932 as the system maps them: every double-byte
// pair that iconv maps (its table and the system's agree on every pair), and
// the single bytes, with the system's own choice for the bytes that start no
// character (0x80, 0xA0, 0xFD-0xFF), which iconv refuses.
struct Cp932Table {
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pair; // indexed by lead << 8 | trail; 0 for no character

    Cp932Table() : pair(0x10000, u'\0') {
        for (unsigned b = 0; b < 0x80; ++b) {
            single[b] = static_cast<char16_t>(b);
        }
        single[0x80] = u'\u0080';
        single[0xA0] = u'\uF8F0';
        for (unsigned b = 0xA1; b <= 0xDF; ++b) {
            single[b] = static_cast<char16_t>(0xFF61 + (b - 0xA1)); // half-width katakana
        }
        for (unsigned b = 0xFD; b <= 0xFF; ++b) {
            single[b] = static_cast<char16_t>(0xF8F1 + (b - 0xFD));
        }
        for (unsigned b = 0x81; b <= 0xFC; ++b) {
            if (IsLeadByte(b)) {
                single[b] = kDefaultChar; // a lead byte without its trail
            }
        }
        iconv_t cd = iconv_open("UTF-16LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("iconv_open failed");
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(lead)) {
                continue;
            }
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                char out[8];
                char* inPos = in;
                std::size_t inLeft = 2;
                char* outPos = out;
                std::size_t outLeft = sizeof out;
                if (iconv(cd, &inPos, &inLeft, &outPos, &outLeft) != static_cast<std::size_t>(-1) &&
                    outPos - out == 2) {
                    pair[lead << 8U | trail] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                                     (static_cast<unsigned char>(out[1]) << 8U));
                }
                iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
            }
        }
        iconv_close(cd);
    }
};

const Cp932Table& Table() {
    static const Cp932Table table;
    return table;
}

} // namespace

std::size_t DecodeCp932(std::span<const std::byte> bytes, char16_t* const first) noexcept {
    // Decoded as the system decodes it (tests/fake/MCp932Cases.h): a lead
    // byte takes whatever byte follows as its trail, NUL excepted, and a pair
    // or lead byte that maps to nothing becomes U+30FB. Each byte gives at most
    // one character.
    const Cp932Table& table = Table();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    char16_t* out = first;
    std::size_t i = 0;
    while (i < size) {
        // Runs of ASCII eight bytes at a time: the common case, and cheap.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, in + i, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            for (std::size_t k = 0; k < 8; ++k) {
                out[k] = in[i + k];
            }
            out += 8;
            i += 8;
        }
        if (i == size) {
            break;
        }
        const unsigned b = in[i];
        if (IsLeadByte(b) && i + 1 < size && in[i + 1] != 0) {
            const char16_t c = table.pair[b << 8U | in[i + 1]];
            *out++ = c != u'\0' ? c : kDefaultChar;
            i += 2;
        } else {
            *out++ = table.single[b];
            ++i;
        }
    }
    return static_cast<std::size_t>(out - first);
}

void AppendCp932AsUtf16(std::span<const std::byte> bytes, std::u16string& text) {
    const std::size_t start = text.size();
    text.resize(start + bytes.size());
    text.resize(start + DecodeCp932(bytes, text.data() + start));
}

} // namespace kirva::testing
