#pragma once

// Deliberately simple statements of the settings file rules, for the fuzz
// targets to hold the real code against: one byte or character at a time, no
// shortcuts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kirva::fuzz {

// The lines of bytes or text: a CR ends a line, and a LF right after that CR
// belongs to the break; any other LF is an ordinary character. There is
// always a last line after the last break, empty or not.
template <typename Char>
std::vector<std::basic_string<Char>> ReferenceLines(std::basic_string_view<Char> text) {
    std::vector<std::basic_string<Char>> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == Char('\r')) {
            lines.emplace_back();
            if (i + 1 < text.size() && text[i + 1] == Char('\n')) {
                ++i;
            }
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

} // namespace kirva::fuzz
