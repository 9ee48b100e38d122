#include "tests/fake/MCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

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

void AppendCp932AsUtf16(std::span<const std::byte> bytes, std::u16string& text) {
    const std::string_view input(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text += FromUtf16Le(Iconv("UTF-16LE", "CP932", input, std::string_view("\xFD\xFF", 2)));
}

} // namespace kirva::testing
