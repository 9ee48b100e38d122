#include "settings/MSettingsLines.h"

#include <cstring>

namespace kirva {

namespace {

constexpr unsigned char kCrByte = 0x0D;
constexpr unsigned char kLfByte = 0x0A;
constexpr unsigned char kFirstHighByte = 0x80;

// Only the space U+0020 is trimmed. The ideographic space U+3000 is a
// character of the key or value like a tab is, so a key written with it is a
// different key, exactly as one written with a tab.
std::u16string_view TrimSpaces(std::u16string_view text) noexcept {
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

} // namespace

CSettingsRuns::CSettingsRuns(std::span<const std::byte> bytes, std::size_t maxRunBytes) noexcept
    : mBytes(bytes), mMaxRunBytes(maxRunBytes) {}

bool CSettingsRuns::Next(SettingsRun& run) noexcept {
    if (mDone) {
        return false;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(mBytes.data());
    const std::size_t size = mBytes.size();
    const std::size_t start = mPos;
    std::size_t lineStart = start;
    std::size_t previousLineStart = start;
    std::size_t previousLineEnd = start;
    for (;;) {
        const void* cr = lineStart < size ? std::memchr(data + lineStart, kCrByte, size - lineStart) : nullptr;
        const std::size_t lineEnd = cr == nullptr
                                        ? size
                                        : static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - data);
        if (lineStart != start && lineEnd - start > mMaxRunBytes) {
            // This line would make the run too long: the run ends before it.
            run = {mBytes.subspan(start, previousLineEnd - start), previousLineStart == start};
            mPos = lineStart;
            return true;
        }
        const bool oneLine = lineStart == start;
        if (cr == nullptr) {
            run = {mBytes.subspan(start), oneLine};
            mDone = true;
            return true;
        }
        std::size_t next = lineEnd + 1;
        if (next < size && data[next] == kLfByte) {
            ++next;
        }
        if (lineEnd > lineStart && data[lineEnd - 1] >= kFirstHighByte) {
            // A byte that may be a lead byte ends the line: the converter
            // would take the CR for its trail, so the run ends before the CR.
            run = {mBytes.subspan(start, lineEnd - start), oneLine};
            mPos = next;
            return true;
        }
        previousLineStart = lineStart;
        previousLineEnd = lineEnd;
        lineStart = next;
    }
}

std::size_t FindCr(std::u16string_view text, std::size_t from) noexcept {
    const std::size_t cr = text.find(u'\r', from);
    return cr == std::u16string_view::npos ? text.size() : cr;
}

bool SplitEntry(std::u16string_view line, SettingsEntry& entry) noexcept {
    const std::u16string_view trimmed = TrimSpaces(line);
    const std::size_t equals = trimmed.find(u'=');
    // A trimmed line never starts with a space, so a line that passes here
    // has a non-empty key.
    if (equals == std::u16string_view::npos || equals == 0) {
        return false;
    }
    entry.key = TrimSpaces(trimmed.substr(0, equals));
    entry.value = TrimSpaces(trimmed.substr(equals + 1));
    return true;
}

void ParseINIText(std::u16string_view text,
                  const std::function<void(std::u16string_view strKey, std::u16string_view value)>& store) {
    ForEachLine(text, [&store](std::u16string_view line) {
        SettingsEntry entry;
        if (SplitEntry(line, entry)) {
            store(entry.key, entry.value);
        }
    });
}

} // namespace kirva
