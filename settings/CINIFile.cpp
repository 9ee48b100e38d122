#include "settings/CINIFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kirva {

namespace {

// The file is read this many bytes at a time, and the lines read are stored
// before more is read: a load holds about two pieces of the file besides the
// entries, whatever its length (but a longer line, which is held whole). A
// build may take another size: the fuzz targets take a few bytes, so that
// their short inputs cross pieces and hold lines longer than one.
#ifndef KIRVA_SETTINGS_PIECE_BYTES
#define KIRVA_SETTINGS_PIECE_BYTES 1048576
#endif
constexpr std::size_t kPieceBytes = KIRVA_SETTINGS_PIECE_BYTES;
static_assert(kPieceBytes > 0, "a file is read in pieces of at least one byte");
// A long line's decoded text becomes its entry's own with at most this much
// room to spare; with more (double-byte characters) it is copied, exactly.
constexpr std::size_t kMaxSpareUnits = 64;

// Lines are found in the bytes, before decoding. Code page 932 never uses the
// bytes CR, LF, space and "=" inside a double-byte character (its trail bytes
// are 0x40-0x7E and 0x80-0xFC), but its converter takes whatever byte follows
// a lead byte as the trail, so a stray lead byte at the end of a line would
// swallow the CR and join the next line to this one. Each line is therefore
// decoded on its own, and only its own bytes can spoil it.
constexpr std::byte kCrByte{0x0D};
constexpr std::byte kLfByte{0x0A};
constexpr std::byte kSpaceByte{0x20};
constexpr std::byte kEqualsByte{0x3D};

// The position of the first byte in bytes at or after from, or bytes.size().
std::size_t FindByte(std::span<const std::byte> bytes, std::size_t from, std::byte byte) noexcept {
    const auto* found = from < bytes.size() ? static_cast<const std::byte*>(std::memchr(
                                                  bytes.data() + from, static_cast<int>(byte), bytes.size() - from))
                                            : nullptr;
    return found == nullptr ? bytes.size() : static_cast<std::size_t>(found - bytes.data());
}

// Whether a line can hold an entry: an "=" after its first byte other than a
// space. A line that cannot is neither decoded nor split.
bool MayHoldEntry(std::span<const std::byte> line) noexcept {
    const auto first = static_cast<std::size_t>(
        std::find_if(line.begin(), line.end(), [](std::byte b) { return b != kSpaceByte; }) - line.begin());
    return first < line.size() && line[first] != kEqualsByte && FindByte(line, first, kEqualsByte) < line.size();
}

// Only the space U+0020 is trimmed: the ideographic space U+3000 is a
// character of the key or value, as a tab is.
std::u16string_view TrimSpaces(std::u16string_view text) noexcept {
    const std::size_t first = text.find_first_not_of(u' ');
    return first == std::u16string_view::npos ? std::u16string_view()
                                              : text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// The entry of one line: the line without spaces at its ends, cut at its
// first "="; key and value without spaces at their ends. False for a line
// that holds none: empty, without "=" or starting with "=".
bool SplitEntry(std::u16string_view line, std::u16string_view& key, std::u16string_view& value) noexcept {
    const std::u16string_view trimmed = TrimSpaces(line);
    const std::size_t equals = trimmed.find(u'=');
    if (equals == std::u16string_view::npos || equals == 0) {
        return false; // a key found is never empty: the trimmed line starts with no space
    }
    key = TrimSpaces(trimmed.substr(0, equals));
    value = TrimSpaces(trimmed.substr(equals + 1));
    return true;
}

} // namespace

CINIFile::CINIFile(CHostServices& host) : mHost(host) {}

bool CINIFile::ReadINIFile(const std::u16string& strFilename) {
    // Nothing leaves this function: every failure, whether a host error or a
    // lack of memory, becomes false, and the caller decides what to tell the user.
    try {
        // Copied first: strFilename may be mFileName (a reload), and a move cannot fail.
        std::u16string fileName = strFilename;
        if (!mHost.FileExists(strFilename)) {
            return false;
        }
        {
            // Open while its length is taken and its bytes are read, closed
            // once the last of them is in, and on a failure as well.
            std::unique_ptr<CHostFile> file = mHost.OpenFileForRead(strFilename);
            const std::int32_t length = mHost.FileLength(strFilename);
            if (length < 0) {
                return false; // no size a readable file can have
            }
            // A file of zero bytes loads with success and no entries. It is
            // neither read nor decoded: a code page converter may refuse empty input.
            if (length > 0 && !StoreFile(file, static_cast<std::size_t>(length))) {
                return false;
            }
        }
        mFileTime = mHost.FileModificationTime(strFilename);
        mFileName = std::move(fileName);
        return true;
    } catch (...) {
        return false;
    }
}

bool CINIFile::StoreFile(std::unique_ptr<CHostFile>& file, std::size_t length) {
    std::vector<std::byte> pending; // read and not yet stored, from the start of a line on
    std::u16string lineText;
    std::size_t clean = 0;
    std::size_t left = length;
    while (left > 0) {
        const std::size_t count = std::min(kPieceBytes, left);
        const std::size_t before = pending.size();
        if (pending.capacity() - before < count) {
            // Room for a line begun and the next piece; for a line longer than
            // a piece, all that is left at once, so that its bytes are copied once.
            pending.reserve(before >= kPieceBytes ? before + left : std::min(2 * kPieceBytes, before + left));
        }
        pending.resize(before + count);
        if (file->Read(std::span(pending).subspan(before)) != count) {
            // Shorter than its length: half a settings file is no settings file.
            return false;
        }
        left -= count;
        if (left == 0) {
            file.reset();
        }
        clean = StoreLines(pending, clean, left == 0, lineText);
    }
    mItems.Fit();
    return true;
}

std::size_t CINIFile::StoreLines(std::vector<std::byte>& pending, std::size_t clean, bool last,
                                 std::u16string& lineText) {
    // A line ends at CR LF or at a CR alone; any other LF is an ordinary
    // character. In CR CR LF LF the first CR ends a line, the CR LF an empty
    // one, and the last LF opens the next line.
    std::size_t start = 0;
    for (;;) {
        const std::size_t cr = FindByte(pending, start + clean, kCrByte);
        clean = 0;
        if (!last && cr + 1 >= pending.size()) {
            // No line break yet, or a CR whose LF may come with the next piece.
            clean = cr - start;
            break;
        }
        std::size_t next = cr + 1;
        if (next < pending.size() && pending[next] == kLfByte) {
            ++next;
        }
        const std::span<const std::byte> line(pending.data() + start, cr - start);
        if (line.size() > kPieceBytes && MayHoldEntry(line)) {
            // Only the first line can be this long: every other one lies
            // within the piece just read. It leaves pending with the next line.
            StoreLongLine(pending, line.size(), std::min(next, pending.size()));
            continue;
        }
        StoreLine(line, lineText);
        if (cr == pending.size()) {
            start = cr; // the last line, which has no break
            break;
        }
        start = next;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(start));
    return clean;
}

void CINIFile::StoreLine(std::span<const std::byte> line, std::u16string& lineText) {
    if (!MayHoldEntry(line)) {
        return;
    }
    // Bytes not valid in the code page come out as the host's converter makes them.
    if (lineText.size() < line.size()) {
        lineText.resize(line.size());
    }
    const std::u16string_view text(lineText.data(), mHost.DecodeAnsi(line, {lineText.data(), line.size()}));
    std::u16string_view key, value;
    if (SplitEntry(text, key, value)) {
        mItems.Store(key, value);
    }
}

void CINIFile::StoreLongLine(std::vector<std::byte>& pending, std::size_t lineLength, std::size_t next) {
    auto text = std::make_unique_for_overwrite<char16_t[]>(lineLength);
    const std::size_t length = mHost.DecodeAnsi(std::span(pending).first(lineLength), {text.get(), lineLength});
    // Its bytes go first, so that a copy of its text never shares memory with them.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(next));
    pending.shrink_to_fit();
    std::u16string_view key, value;
    if (!SplitEntry({text.get(), length}, key, value)) {
        return;
    }
    if (lineLength - key.size() - value.size() > kMaxSpareUnits) {
        mItems.Store(key, value);
        return;
    }
    // Key and value moved to the front: the text itself becomes the entry's.
    std::char_traits<char16_t>::move(text.get(), key.data(), key.size());
    std::char_traits<char16_t>::move(text.get() + key.size(), value.data(), value.size());
    mItems.Store(std::move(text), key.size(), value.size());
}

std::u16string CINIFile::Value(std::u16string_view strKey) const {
    try {
        const std::optional<std::u16string_view> value = mItems.Find(strKey);
        return value ? std::u16string(*value) : std::u16string();
    } catch (...) {
        return {};
    }
}

bool CINIFile::ReloadIfModified() {
    try {
        if (mFileName.empty()) {
            return false;
        }
        // Any other time, earlier or later, means the file was written since.
        if (mHost.FileModificationTime(mFileName) == mFileTime) {
            return false;
        }
        return ReadINIFile(mFileName);
    } catch (...) {
        return false;
    }
}

} // namespace kirva
