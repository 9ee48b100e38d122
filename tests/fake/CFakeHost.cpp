#include "tests/fake/CFakeHost.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "common/CAppError.h"
#include "tests/fake/MCodePage.h"

namespace kirva::testing {

namespace {

constexpr std::int32_t kErrorFileNotFound = 2;
constexpr std::int32_t kErrorAccessDenied = 5;
constexpr std::int32_t kErrorInvalidHandle = 6;
constexpr std::int32_t kErrorSharingViolation = 32;

std::string Hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%02X", value);
    return buffer;
}

bool IsSchemeCall(std::string_view line) {
    for (std::string_view prefix : {"create ", "set ", "closekey", "spi ", "box "}) {
        if (line.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string Utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10U) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6U));
            out += static_cast<char>(0x80 | (c & 0x3FU));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12U));
            out += static_cast<char>(0x80 | ((c >> 6U) & 0x3FU));
            out += static_cast<char>(0x80 | (c & 0x3FU));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18U));
            out += static_cast<char>(0x80 | ((c >> 12U) & 0x3FU));
            out += static_cast<char>(0x80 | ((c >> 6U) & 0x3FU));
            out += static_cast<char>(0x80 | (c & 0x3FU));
        }
    }
    return out;
}

std::u16string Utf16(std::string_view utf8) {
    return FromUtf16Le(Iconv("UTF-16LE", "UTF-8", utf8, std::string_view("\xFD\xFF", 2)));
}

std::string Cp932(std::string_view utf8) { return Iconv("CP932", "UTF-8", utf8, "?"); }

std::vector<std::byte> WideRegSz(std::u16string_view text, bool withNul) {
    std::vector<std::byte> data;
    for (char16_t c : text) {
        data.push_back(static_cast<std::byte>(c & 0xFFU));
        data.push_back(static_cast<std::byte>(c >> 8U));
    }
    if (withNul) {
        data.insert(data.end(), 2, std::byte{0});
    }
    return data;
}

// A file opened by the fake: it reads from the fake's table, so a file that
// changes or vanishes after the open is seen as it is at the read.
class CFakeHost::CFakeFile : public CHostFile {
public:
    // The close line is built here, at the open, where running out of memory
    // is an ordinary load failure; in the destructor it would end the program.
    CFakeFile(CFakeHost& host, std::u16string path)
        : mHost(host), mPath(std::move(path)), mCloseLine("close " + Utf8(mPath)) {
        ++mHost.mOpenFiles;
    }
    ~CFakeFile() override {
        --mHost.mOpenFiles;
        // Recording the line allocates too, but only while calls are recorded,
        // which a test that makes allocations fail turns off. Should it fail
        // anyway, the log is marked incomplete instead of ending the program.
        try {
            mHost.Enter(mCloseLine);
            mHost.Leave(mCloseLine);
        } catch (...) {
            mHost.mCallsIncomplete = true;
        }
    }

    std::size_t Read(std::span<std::byte> buffer) override {
        const std::string line = "read " + Utf8(mPath) + " " + std::to_string(buffer.size());
        mHost.EnterOrThrow(line);
        // A file gone since the open reads as one that has ended.
        const FakeFile* file = mHost.File(mPath);
        const std::size_t size = file == nullptr ? 0 : file->bytes.size();
        const std::size_t count = mPosition < size ? std::min(buffer.size(), size - mPosition) : 0;
        std::transform(file->bytes.begin() + static_cast<std::ptrdiff_t>(mPosition),
                       file->bytes.begin() + static_cast<std::ptrdiff_t>(mPosition + count), buffer.begin(),
                       [](char c) { return static_cast<std::byte>(c); });
        mPosition += count;
        mHost.Leave(line);
        return count;
    }

private:
    CFakeHost& mHost;
    std::u16string mPath;
    std::string mCloseLine;
    std::size_t mPosition = 0;
};

CFakeHost::CFakeHost() = default;
CFakeHost::~CFakeHost() = default;

std::u16string CFakeHost::Fold(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return folded;
}

void CFakeHost::AddFile(std::u16string_view path, FakeFile file) { mFiles[Fold(path)] = std::move(file); }

void CFakeHost::AddFile(std::u16string_view path, std::string bytes, HostFileTime modified) {
    FakeFile file;
    file.bytes = std::move(bytes);
    file.modified = modified;
    AddFile(path, std::move(file));
}

void CFakeHost::RemoveFile(std::u16string_view path) { mFiles.erase(Fold(path)); }

FakeFile* CFakeHost::File(std::u16string_view path) {
    auto it = mFiles.find(Fold(path));
    return it == mFiles.end() ? nullptr : &it->second;
}

void CFakeHost::QueueAnswers(std::vector<std::int32_t> buttons) {
    mAnswers.insert(mAnswers.end(), buttons.begin(), buttons.end());
}

void CFakeHost::SetRegValue(std::u16string_view keyPath, std::u16string_view name, RegValue value) {
    mKeys[Fold(keyPath)][Fold(name)] = std::move(value);
}

bool CFakeHost::KeyExists(std::u16string_view keyPath) const { return mKeys.contains(Fold(keyPath)); }

std::optional<RegValue> CFakeHost::RegValueOf(std::u16string_view keyPath, std::u16string_view name) const {
    auto key = mKeys.find(Fold(keyPath));
    if (key == mKeys.end()) {
        return std::nullopt;
    }
    auto value = key->second.find(Fold(name));
    if (value == key->second.end()) {
        return std::nullopt;
    }
    return value->second;
}

void CFakeHost::FailCall(std::string call, std::int32_t code, std::u16string description, int times, int skip) {
    mFaults.push_back({std::move(call), code, std::move(description), times, skip});
}

void CFakeHost::AfterCall(std::string call, std::function<void()> action) {
    mAfter.emplace_back(std::move(call), std::move(action));
}

const Calls& CFakeHost::AllCalls() const {
    if (mCallsIncomplete) {
        throw std::logic_error("a call could not be recorded: the log is incomplete");
    }
    return mCalls;
}

Calls CFakeHost::CallsStartingWith(std::initializer_list<std::string_view> prefixes) const {
    Calls matching;
    for (const std::string& line : AllCalls()) {
        if (std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return line.starts_with(p); })) {
            matching.push_back(line);
        }
    }
    return matching;
}

Calls CFakeHost::SchemeCalls() const {
    Calls matching;
    for (const std::string& line : AllCalls()) {
        if (IsSchemeCall(line)) {
            matching.push_back(line);
        }
    }
    return matching;
}

void CFakeHost::ClearCalls() {
    mCalls.clear();
    mBoxes.clear();
    mCreateKeyCalls.clear();
    mSpiCalls.clear();
}

const CFakeHost::Fault* CFakeHost::Enter(std::string_view line) {
    if (mRecordCalls) {
        mCalls.emplace_back(line);
    }
    for (Fault& fault : mFaults) {
        if (fault.call == line && fault.timesLeft != 0) {
            if (fault.skipLeft > 0) {
                --fault.skipLeft;
                continue;
            }
            if (fault.timesLeft > 0) {
                --fault.timesLeft;
            }
            return &fault;
        }
    }
    return nullptr;
}

void CFakeHost::EnterOrThrow(std::string_view line) {
    if (const Fault* fault = Enter(line)) {
        throw CAppError(fault->code, fault->description);
    }
}

void CFakeHost::Leave(std::string_view line) {
    for (auto& [call, action] : mAfter) {
        if (call == line) {
            action();
        }
    }
}

std::u16string CFakeHost::AppDirectory() {
    EnterOrThrow("appdir");
    return appDirectory;
}

std::u16string CFakeHost::ExeBaseName() {
    EnterOrThrow("basename");
    return exeBaseName;
}

std::u16string CFakeHost::AppTitle() {
    EnterOrThrow("title");
    return appTitle;
}

std::int32_t CFakeHost::ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption) {
    const std::string line = "box " + Hex(style);
    EnterOrThrow(line);
    mBoxes.push_back({std::u16string(text), style, std::u16string(caption)});
    std::int32_t answer = 1;
    if (mNextAnswer < mAnswers.size()) {
        answer = mAnswers[mNextAnswer++];
    }
    Leave(line);
    return answer;
}

bool CFakeHost::FileExists(std::u16string_view path) {
    const std::string line = "exists " + Utf8(path);
    EnterOrThrow(line);
    const FakeFile* file = path.empty() ? nullptr : File(path);
    const bool exists = file != nullptr && !file->directory && !file->hidden && !file->system;
    Leave(line);
    return exists;
}

std::unique_ptr<CHostFile> CFakeHost::OpenFileForRead(std::u16string_view path) {
    const std::string line = "open " + Utf8(path);
    EnterOrThrow(line);
    const FakeFile* file = File(path);
    if (file == nullptr) {
        throw CAppError(kErrorFileNotFound, u"指定されたファイルが見つかりません。");
    }
    if (file->directory) {
        throw CAppError(kErrorAccessDenied, u"アクセスが拒否されました。");
    }
    if (file->locked) {
        throw CAppError(kErrorSharingViolation, u"プロセスはファイルにアクセスできません。");
    }
    auto opened = std::make_unique<CFakeFile>(*this, std::u16string(path));
    Leave(line);
    return opened;
}

std::int32_t CFakeHost::FileLength(std::u16string_view path) {
    const std::string line = "length " + Utf8(path);
    EnterOrThrow(line);
    const FakeFile* file = File(path);
    if (file == nullptr) {
        throw CAppError(kErrorFileNotFound, u"指定されたファイルが見つかりません。");
    }
    const auto length = static_cast<std::int32_t>(file->bytes.size());
    Leave(line);
    return length;
}

HostFileTime CFakeHost::FileModificationTime(std::u16string_view path) {
    const std::string line = "mtime " + Utf8(path);
    EnterOrThrow(line);
    const FakeFile* file = File(path);
    if (file == nullptr) {
        throw CAppError(kErrorFileNotFound, u"指定されたファイルが見つかりません。");
    }
    const HostFileTime modified = file->modified;
    Leave(line);
    return modified;
}

std::size_t CFakeHost::DecodeAnsi(std::span<const std::byte> bytes, std::span<char16_t> text) {
    const std::string line = "decode " + std::to_string(bytes.size());
    EnterOrThrow(line);
    if (text.size() < bytes.size()) {
        throw std::logic_error("less room to decode into than there are bytes");
    }
    const std::size_t length = DecodeCp932(bytes, text.data());
    Leave(line);
    return length;
}

std::int32_t CFakeHost::CreateRegistryKey(HostKey key, std::u16string_view subKey, std::uint32_t reserved,
                                          std::u16string_view keyClass, std::uint32_t options, std::uint32_t samDesired,
                                          const HostSecurityAttributes& security, HostKey& result,
                                          std::uint32_t& disposition) {
    mCreateKeyCalls.push_back({key, std::u16string(subKey), reserved, std::u16string(keyClass), options, samDesired,
                               security, result == 0, disposition == 0});
    const std::string root = key == kHkeyCurrentUser ? "HKCU" : Hex(static_cast<std::uint32_t>(key));
    const std::string line = "create " + root + "\\" + Utf8(subKey);
    if (const Fault* fault = Enter(line)) {
        return fault->code;
    }
    if (key != kHkeyCurrentUser) {
        return kErrorInvalidHandle;
    }
    const std::u16string folded = Fold(subKey);
    disposition = mKeys.contains(folded) ? 2U : 1U; // REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY
    mKeys[folded];
    result = mNextHandle++;
    mOpenKeys[result] = folded;
    Leave(line);
    return 0;
}

std::int32_t CFakeHost::SetRegistryValue(HostKey key, std::u16string_view valueName, std::uint32_t reserved,
                                         std::uint32_t type, std::span<const std::byte> data) {
    const std::string line = "set " + Utf8(valueName);
    if (const Fault* fault = Enter(line)) {
        return fault->code;
    }
    auto open = mOpenKeys.find(key);
    if (open == mOpenKeys.end() || reserved != 0) {
        return kErrorInvalidHandle;
    }
    mKeys[open->second][Fold(valueName)] = RegValue{type, std::vector<std::byte>(data.begin(), data.end())};
    Leave(line);
    return 0;
}

std::int32_t CFakeHost::CloseRegistryKey(HostKey key) {
    const std::string line = "closekey";
    if (const Fault* fault = Enter(line)) {
        mOpenKeys.erase(key); // a failed close still gives the handle up
        return fault->code;
    }
    if (mOpenKeys.erase(key) == 0) {
        return kErrorInvalidHandle;
    }
    Leave(line);
    return 0;
}

std::int32_t CFakeHost::SetSystemParameter(std::uint32_t action, std::uint32_t uiParam, std::uint32_t* pvParam,
                                           std::uint32_t winIni) {
    mSpiCalls.push_back({action, uiParam, pvParam ? std::optional<std::uint32_t>(*pvParam) : std::nullopt, winIni});
    const std::string line = "spi " + Hex(action);
    if (Enter(line) != nullptr) {
        return 0;
    }
    Leave(line);
    return 1;
}

} // namespace kirva::testing
