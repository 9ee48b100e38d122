#include "settings/CINIFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "settings/MSettingsLines.h"

namespace kirva {

namespace {

// The file is read this many bytes at a time, and what is read is stored
// before more is read: a load holds the entries and one piece of the file,
// whatever the file's length (a line longer than a piece excepted, which is
// held whole until it ends).
constexpr std::size_t kReadBytes = std::size_t{1024} * 1024U;
// Lines are decoded in runs of about this many bytes: few converter calls,
// and the decoded text of a run stays small. A line longer than that is
// decoded on its own into the text its entry keeps.
constexpr std::size_t kRunBytes = std::size_t{64} * 1024U;

constexpr std::byte kCrByte{0x0D};
constexpr std::byte kLfByte{0x0A};
// "=" is never part of a double-byte character, and nothing decodes to it
// but itself: a run without it holds no entry and is not decoded.
constexpr char kEqualsByte = 0x3D;

// The bytes read and not yet stored, from the start of a line on: room for
// two pieces, a line begun in one and the next piece. A line longer than a
// piece makes room for all that is left to read, at once rather than step by
// step, so that its bytes are copied once.
class CPendingBytes {
public:
    std::span<std::byte> Bytes() const noexcept { return {mData.get(), mSize}; }

    // Room for count bytes more, read next into it; limit is what the
    // buffer may ever need to hold.
    std::span<std::byte> Room(std::size_t count, std::size_t limit) {
        if (mCapacity - mSize < count) {
            const std::size_t capacity = std::max(mSize + count,
                                                  mCapacity < 2 * count ? std::min(2 * count, limit) : limit);
            auto data = std::make_unique_for_overwrite<std::byte[]>(capacity);
            if (mSize > 0) {
                std::memcpy(data.get(), mData.get(), mSize);
            }
            mData = std::move(data);
            mCapacity = capacity;
        }
        return {mData.get() + mSize, count};
    }

    void Grow(std::size_t count) noexcept { mSize += count; }

    // Drops the first count bytes.
    void Drop(std::size_t count) noexcept {
        std::memmove(mData.get(), mData.get() + count, mSize - count);
        mSize -= count;
    }

private:
    std::unique_ptr<std::byte[]> mData;
    std::size_t mSize = 0;
    std::size_t mCapacity = 0;
};

// The end of the last line of bytes whose line break is known whole: just
// after its CR, or after the LF that follows the CR. A CR at the very end
// may yet be followed by an LF, which would belong to its break. 0 when no
// such line ends at or after from.
std::size_t EndOfWholeLines(std::span<const std::byte> bytes, std::size_t from) noexcept {
    for (std::size_t i = bytes.size(); i-- > from + 1;) {
        if (bytes[i - 1] == kCrByte) {
            return bytes[i] == kLfByte ? i + 1 : i;
        }
    }
    return 0;
}

bool HoldsEquals(std::span<const std::byte> bytes) noexcept {
    return std::memchr(bytes.data(), kEqualsByte, bytes.size()) != nullptr;
}

// Keeps the table giving back, at the end of a load however it ends, what
// the load no longer needs.
class CLoadEnd {
public:
    explicit CLoadEnd(CSettingsTable& table) noexcept : mTable(table) {}
    CLoadEnd(const CLoadEnd&) = delete;
    CLoadEnd& operator=(const CLoadEnd&) = delete;
    ~CLoadEnd() { mTable.EndLoad(); }

private:
    CSettingsTable& mTable;
};

} // namespace

CINIFile::CINIFile(CHostServices& host) : mHost(host) {}

bool CINIFile::ReadINIFile(const std::u16string& strFilename) {
    // Nothing leaves this function: every failure, whether a host error or a
    // lack of memory, becomes false, and the caller decides what to tell the user.
    try {
        // Taken first because strFilename may be mFileName itself (a reload),
        // and so that setting the field at the end cannot fail.
        std::u16string fileName = strFilename;

        if (!mHost.FileExists(strFilename)) {
            return false;
        }

        {
            const CLoadEnd loadEnd(mItems);
            // The file is open while its length is taken and its bytes are
            // read, and closed once the last of them is in, before they are
            // decoded; it closes on a failure as well.
            std::unique_ptr<CHostFile> file = mHost.OpenFileForRead(strFilename);
            const std::int32_t length = mHost.FileLength(strFilename);
            if (length < 0) {
                return false; // no size a readable file can have
            }
            // A file of zero bytes is a valid settings file with no entries, so
            // it loads with success. It is neither read nor decoded: there is
            // nothing to read, and a code page converter may refuse empty input.
            if (length > 0 && !StoreFile(file, static_cast<std::size_t>(length))) {
                return false;
            }
        }

        const HostFileTime fileTime = mHost.FileModificationTime(strFilename);
        mFileTime = fileTime;
        mFileName = std::move(fileName);
        return true;
    } catch (...) {
        return false;
    }
}

bool CINIFile::StoreFile(std::unique_ptr<CHostFile>& file, std::size_t length) {
    CPendingBytes pending;
    const TextBuffer runText = NewText(kRunBytes); // reused from run to run
    std::size_t left = length;
    std::size_t searchFrom = 0; // the pending bytes before it hold no whole line
    while (left > 0) {
        const std::size_t count = std::min(kReadBytes, left);
        const std::size_t pendingBefore = pending.Bytes().size();
        if (file->Read(pending.Room(count, pendingBefore + left)) != count) {
            // The file has become shorter since its length was taken: its
            // text would be cut off at an arbitrary point, and half a settings
            // file is no settings file.
            return false;
        }
        pending.Grow(count);
        left -= count;
        if (left == 0) {
            file.reset();
        }
        const std::span<const std::byte> bytes = pending.Bytes();
        const std::size_t end = left == 0 ? bytes.size() : EndOfWholeLines(bytes, searchFrom);
        if (end > 0) {
            StoreLines(bytes.first(end), {runText.get(), kRunBytes});
            pending.Drop(end);
        }
        searchFrom = std::max<std::size_t>(pending.Bytes().size(), 1) - 1;
    }
    return true;
}

void CINIFile::StoreLines(std::span<const std::byte> bytes, std::span<char16_t> runRoom) {
    // Bytes that are not valid in the code page come out as the host's
    // converter makes them; since the lines are found in the bytes and
    // decoded on their own, a bad byte spoils only its own line.
    CSettingsRuns runs(bytes, runRoom.size());
    SettingsRun run;
    SettingsEntry entry;
    while (runs.Next(run)) {
        if (!HoldsEquals(run.bytes)) {
            continue; // no entry, and nothing to decode
        }
        if (run.bytes.size() > runRoom.size()) {
            // One long line, decoded into the text that its entry keeps.
            TextBuffer text = NewText(run.bytes.size());
            const std::size_t length = mHost.DecodeAnsi(run.bytes, {text.get(), run.bytes.size()});
            if (SplitEntry({text.get(), length}, entry)) {
                mItems.Store(std::move(text), run.bytes.size(), entry.key, entry.value);
            }
            continue;
        }
        const std::u16string_view runText(runRoom.data(), mHost.DecodeAnsi(run.bytes, runRoom));
        if (run.oneLine) {
            if (SplitEntry(runText, entry)) {
                mItems.Store(entry.key, entry.value);
            }
            continue;
        }
        ForEachLine(runText, [&](std::u16string_view line) {
            if (SplitEntry(line, entry)) {
                mItems.Store(entry.key, entry.value);
            }
        });
    }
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
        // Compared for exact equality only: any other time, earlier or later,
        // means that the file was written since it was read.
        if (mHost.FileModificationTime(mFileName) == mFileTime) {
            return false;
        }
        return ReadINIFile(mFileName);
    } catch (...) {
        return false;
    }
}

} // namespace kirva
