#include "settings/CINIFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kirva {

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kSpace = u' ';
constexpr char16_t kEquals = u'=';

// Keys fold the letters A to Z only. Other scripts, full-width letters and the
// two kana kinds stay as they are: the settings file is written by hand with
// ASCII role names, and a wider folding would make keys equal that a reader of
// the file sees as different.
constexpr char16_t FoldLetter(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Only the space U+0020 is trimmed. The ideographic space U+3000 is a
// character of the key or value like a tab is, so a key written with it is a
// different key, exactly as one written with a tab.
std::u16string_view TrimSpaces(std::u16string_view text) noexcept {
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::u16string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

void ParseINILine(std::u16string_view line,
                  const std::function<void(std::u16string_view, std::u16string_view)>& store) {
    const std::u16string_view trimmed = TrimSpaces(line);
    const std::size_t equals = trimmed.find(kEquals);
    // An empty line, a line without "=" and a line that starts with "=" hold
    // no entry. A trimmed line never starts with a space, so a line that
    // passes here has a non-empty key.
    if (equals == std::u16string_view::npos || equals == 0) {
        return;
    }
    store(TrimSpaces(trimmed.substr(0, equals)), TrimSpaces(trimmed.substr(equals + 1)));
}

} // namespace

void ParseINIText(std::u16string_view text,
                  const std::function<void(std::u16string_view strKey, std::u16string_view value)>& store) {
    // A line ends at a CR; a LF right after that CR belongs to the same line
    // break. Doing this in the one scan equals replacing every CR LF by CR from
    // the start of the text and then splitting at CR: the LF of CR CR LF LF
    // that follows the replaced pair is not swallowed a second time, it opens
    // the next line. A LF anywhere else is an ordinary character.
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t lineEnd = text.find(kCr, lineStart);
        if (lineEnd == std::u16string_view::npos) {
            ParseINILine(text.substr(lineStart), store);
            return;
        }
        ParseINILine(text.substr(lineStart, lineEnd - lineStart), store);
        lineStart = lineEnd + 1;
        if (lineStart < text.size() && text[lineStart] == kLf) {
            ++lineStart;
        }
    }
}

std::size_t CINIFile::KeyHash::operator()(std::u16string_view key) const noexcept {
    // FNV-1a over the folded UTF-16 code units.
    std::uint64_t hash = 14695981039346656037ULL;
    for (char16_t c : key) {
        hash ^= static_cast<std::uint64_t>(FoldLetter(c));
        hash *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(hash);
}

bool CINIFile::KeyEqual::operator()(std::u16string_view a, std::u16string_view b) const noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldLetter(a[i]) != FoldLetter(b[i])) {
            return false;
        }
    }
    return true;
}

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

        std::vector<std::byte> bytes;
        {
            // The file is open only while its length is taken and its bytes are
            // read; the host file closes when it leaves this block, on a
            // failure as well.
            const std::unique_ptr<CHostFile> file = mHost.OpenFileForRead(strFilename);
            const std::int32_t length = mHost.FileLength(strFilename);
            if (length < 0) {
                return false; // no size a readable file can have
            }
            // A file of zero bytes is a valid settings file with no entries, so
            // it loads with success. It is neither read nor decoded: there is
            // nothing to read, and a code page converter may refuse empty input.
            // A file that has become shorter since its length was taken makes
            // the read fail, and so the load: its text would be cut off at an
            // arbitrary point, and half a settings file is no settings file.
            if (length > 0) {
                bytes = file->ReadFromStart(length);
            }
        }

        if (!bytes.empty()) {
            // Bytes that are not valid in the code page come out as the host's
            // converter makes them; the reader adds no rule of its own.
            std::u16string text;
            mHost.AppendAnsiAsUnicode(bytes, text);
            std::vector<std::byte>().swap(bytes); // the text alone is needed from here on

            ParseINIText(text, [this](std::u16string_view strKey, std::u16string_view value) { Store(strKey, value); });
        }

        const HostFileTime fileTime = mHost.FileModificationTime(strFilename);
        mFileTime = fileTime;
        mFileName = std::move(fileName);
        return true;
    } catch (...) {
        return false;
    }
}

void CINIFile::Store(std::u16string_view strKey, std::u16string_view value) {
    // Both texts are built before the table is touched, so that a lack of
    // memory leaves the entry that is there whole.
    std::u16string newKey(strKey);
    std::u16string newValue(value);
    auto found = mItems.find(strKey);
    if (found == mItems.end()) {
        mItems.emplace(std::move(newKey), std::move(newValue));
        return;
    }
    // A key written again replaces the entry, and the entry then bears the
    // spelling of the later line. The node is taken out and put back with the
    // new texts, which allocates nothing and cannot lose the entry.
    auto node = mItems.extract(found);
    node.key() = std::move(newKey);
    node.mapped() = std::move(newValue);
    mItems.insert(std::move(node));
}

std::u16string CINIFile::Value(std::u16string_view strKey) const {
    try {
        const auto found = mItems.find(strKey);
        if (found == mItems.end()) {
            return {};
        }
        return found->second;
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
