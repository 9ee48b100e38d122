#pragma once

// The line rules of the settings file, on its bytes and on its text.
//
// A line ends at CR LF or at a CR alone; a LF that does not follow a CR is an
// ordinary character. The text rules are those of replacing every CR LF by CR
// in one pass from the start and splitting at every CR: in CR CR LF LF the
// first CR ends a line, the CR LF ends an empty one, and the last LF opens the
// next line.
//
// The line breaks are found in the bytes, before decoding. Code page 932
// never uses the bytes CR and LF inside a double-byte character (its trail
// bytes are 0x40-0x7E and 0x80-0xFC), but its converter takes whatever byte
// follows a lead byte as the trail, so a stray lead byte at the end of a line
// would swallow the CR and join the next line to this one. Each line is
// therefore decoded on its own, and only its own bytes can spoil it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace kirva {

// A piece of settings file bytes that decodes in one converter call exactly
// as its lines would decode one by one: one or more whole lines with the
// breaks between them, without the break after the last one.
//
// Why a run may hold several lines: the converter reads a lead byte together
// with the byte after it and never looks further, and the bytes below 0x80
// are never lead bytes. So a CR whose preceding byte is below 0x80 (or that
// begins the run) is always read as a CR of its own, and the line before it
// decodes as if it ended there. Runs are cut only at a CR whose preceding
// byte is 0x80 or above, and before a line that would make the run longer
// than its size limit.
struct SettingsRun {
    std::span<const std::byte> bytes;
    bool oneLine = true; // the run holds no line break
};

// Hands out the runs of settings file bytes, in file order. Every line of the
// bytes lies in exactly one run, whole; a run holds several lines only while
// they fit into maxRunBytes, so only a run of one line is longer.
class CSettingsRuns {
public:
    CSettingsRuns(std::span<const std::byte> bytes, std::size_t maxRunBytes) noexcept;

    // The next run; false once every line has been handed out. Text without
    // bytes is one empty line.
    bool Next(SettingsRun& run) noexcept;

private:
    std::span<const std::byte> mBytes;
    std::size_t mMaxRunBytes;
    std::size_t mPos = 0;
    bool mDone = false;
};

// The position of the first CR in text at or after from, or text.size().
std::size_t FindCr(std::u16string_view text, std::size_t from) noexcept;

// Calls onLine for each line of text, first to last, by the rules above.
template <typename OnLine>
void ForEachLine(std::u16string_view text, OnLine&& onLine) {
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t lineEnd = FindCr(text, lineStart);
        onLine(text.substr(lineStart, lineEnd - lineStart));
        if (lineEnd == text.size()) {
            return;
        }
        lineStart = lineEnd + 1;
        if (lineStart < text.size() && text[lineStart] == u'\n') {
            ++lineStart;
        }
    }
}

struct SettingsEntry {
    std::u16string_view key;
    std::u16string_view value;
};

// The entry that one line holds: the line without the spaces U+0020 at its
// ends, cut at its first "="; key and value without spaces at their ends.
// False for an empty line, a line without "=" and a line that starts with
// "=": they hold no entry. A key found is never empty.
bool SplitEntry(std::u16string_view line, SettingsEntry& entry) noexcept;

// Splits settings text into its entries and hands each key and value to store,
// in file order.
void ParseINIText(std::u16string_view text,
                  const std::function<void(std::u16string_view strKey, std::u16string_view value)>& store);

} // namespace kirva
