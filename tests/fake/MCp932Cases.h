#pragma once

// How code page 932 bytes decode on the system: the decoding that Wine's
// MultiByteToWideChar gives under a Japanese locale (LC_ALL=ja_JP.UTF-8), the
// one the fake host copies. Checked against the Win32 host under Wine and
// against the fake host natively, so that the two cannot drift apart.
//
// What the table shows: a lead byte (0x81-0x9F, 0xE0-0xFC) takes the next byte
// as its trail whatever that byte is, unless it is NUL or there is none; a
// pair that maps to no character, or a lead byte left alone, becomes U+30FB
// (katakana middle dot). So a lead byte swallows a CR, a LF or a space that
// follows it. The bytes 0x80, 0xA0 and 0xFD-0xFF, which start no character,
// map one to one to U+0080 and to U+F8F0-U+F8F3.

#include <cstddef>
#include <string_view>
#include <vector>

namespace kirva::testing {

// The bytes of a text, as the decoders take them.
inline std::vector<std::byte> Bytes(std::string_view text) {
    std::vector<std::byte> bytes;
    for (const char c : text) {
        bytes.push_back(static_cast<std::byte>(c));
    }
    return bytes;
}

struct Cp932Case {
    const char* name;
    std::string_view bytes;
    std::u16string_view text;
};

inline constexpr Cp932Case kCp932Cases[] = {
    {"lead + CR: the CR is swallowed", std::string_view("\x81\r", 2), u"\u30FB"},
    {"lead + CR LF: the LF stays", std::string_view("\x81\r\n", 3), u"\u30FB\n"},
    {"lead + CR + letter", std::string_view("\x81\rA", 3), u"\u30FBA"},
    {"lead + LF: the LF is swallowed", std::string_view("\x81\n", 2), u"\u30FB"},
    {"lead + NUL: the NUL stays", std::string_view("\x81\0", 2), std::u16string_view(u"\u30FB\0", 2)},
    {"lead at the very end", std::string_view("\x81", 1), u"\u30FB"},
    {"letter + lead at the end", std::string_view("A\x81", 2), u"A\u30FB"},
    {"other lead bytes + CR", std::string_view("\x9F\r\xE0\r\xFC\r", 6), u"\u30FB\u30FB\u30FB"},
    {"lead + space", std::string_view("\x81 ", 2), u"\u30FB"},
    {"lead + ?", std::string_view("\x81?", 2), u"\u30FB"},
    {"lead + DEL", std::string_view("\x81\x7F", 2), u"\u30FB"},
    {"lead + 0xFD", std::string_view("\x81\xFD", 2), u"\u30FB"},
    {"lead + 0xFF", std::string_view("\x81\xFF", 2), u"\u30FB"},
    {"unmapped pair 85 40", std::string_view("\x85\x40", 2), u"\u30FB"},
    {"unmapped pair FC FC", std::string_view("\xFC\xFC", 2), u"\u30FB"},
    {"lowest trail 0x40", std::string_view("\x81\x40", 2), u"\u3000"},
    {"trail 0x80", std::string_view("\x81\x80", 2), u"\u00F7"},
    {"highest trail 0xFC", std::string_view("\x81\xFC", 2), u"\u25EF"},
    {"pair, then CR survives", std::string_view("\x81\x81\r", 3), u"\uFF1D\r"},
    {"kanji", std::string_view("\x88\xDA\x93\xAE", 4), u"移動"},
    {"hiragana", std::string_view("\x82\xA0", 2), u"あ"},
    {"trail byte 0x5C", std::string_view("\x83\x5C\x95\x5C", 4), u"ソ表"},
    {"NEC row 13", std::string_view("\x87\x40", 2), u"\u2460"},
    {"IBM extension", std::string_view("\xFA\x40\xFC\x4B", 4), u"\u2170\u9ED1"},
    {"user-defined area", std::string_view("\xF0\x40\xF9\xFC", 4), u"\uE000\uE757"},
    {"lone 0x80", std::string_view("\x80", 1), u"\u0080"},
    {"lone 0xA0", std::string_view("\xA0", 1), u"\uF8F0"},
    {"lone 0xFD 0xFE 0xFF", std::string_view("\xFD\xFE\xFF", 3), u"\uF8F1\uF8F2\uF8F3"},
    {"0x80 before a letter",
     std::string_view("\x80"
                      "A",
                      2),
     u"\u0080A"},
    {"0xFD before CR", std::string_view("\xFD\r", 2), u"\uF8F1\r"},
    {"half-width katakana", std::string_view("\xA1\xB1\xDF", 3), u"\uFF61\uFF71\uFF9F"},
    {"ASCII stays as it is", std::string_view("\\~\x7F\0\r\n", 6), std::u16string_view(u"\\~\x7F\0\r\n", 6)},
};

} // namespace kirva::testing
