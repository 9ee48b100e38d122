#pragma once

// An in-memory host for the unit tests. It records every call in order, as a
// short line of text with its arguments, and lets a test script the answers:
// files with attributes and modification times, message box answers, an
// in-memory registry, and failures injected at any call.
//
// Call lines (paths and names are UTF-8):
//   appdir | basename | title
//   box <style as 0xNN>                     a message box (details in Boxes())
//   exists <path> | open <path> | length <path> | read <path> <count>
//   close <path> | mtime <path> | decode <count>
//   create <root>\<subkey>                  root is HKCU
//   set <value name>                        "set " with nothing after it is the default value
//   closekey | spi 0x57

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/CHostServices.h"
#include "tests/unit/Expectations.h"

namespace kirva::testing {

using Calls = std::vector<std::string>;

std::string Utf8(std::u16string_view text);
std::u16string Utf16(std::string_view utf8);
// Encodes UTF-8 text into code page 932 bytes, for writing test files.
std::string Cp932(std::string_view utf8);

struct FakeFile {
    std::string bytes;
    HostFileTime modified = 1;
    bool hidden = false;
    bool system = false;
    bool readOnly = false;
    bool directory = false;
    bool locked = false; // opening it fails as a sharing violation does
};

struct ShownBox {
    std::u16string text;
    std::uint32_t style = 0;
    std::u16string caption;
};

struct RegValue {
    std::uint32_t type = 0;
    std::vector<std::byte> data;

    bool operator==(const RegValue&) const = default;
};

struct CreateKeyArgs {
    HostKey root = 0;
    std::u16string subKey;
    std::uint32_t reserved = 0;
    std::u16string keyClass;
    std::uint32_t options = 0;
    std::uint32_t samDesired = 0;
    HostSecurityAttributes security;
    bool resultZeroOnEntry = false;
    bool dispositionZeroOnEntry = false;
};

struct SpiArgs {
    std::uint32_t action = 0;
    std::uint32_t uiParam = 0;
    std::optional<std::uint32_t> pvValue; // the 32-bit value pvParam points at
    std::uint32_t winIni = 0;
};

// REG_SZ data as a wide registry call stores it: UTF-16LE, with a NUL when asked.
std::vector<std::byte> WideRegSz(std::u16string_view text, bool withNul = true);

class CFakeHost : public CHostServices {
public:
    CFakeHost();
    ~CFakeHost() override;

    // --- set-up -----------------------------------------------------------
    std::u16string appDirectory = u"C:\\Tool";
    std::u16string exeBaseName = u"KIRVA_pointer";
    std::u16string appTitle{kAppTitle}; // as the tool's resources give it

    // Paths compare without regard to letter case, as on Windows.
    void AddFile(std::u16string_view path, FakeFile file);
    void AddFile(std::u16string_view path, std::string bytes, HostFileTime modified = 1);
    void RemoveFile(std::u16string_view path);
    FakeFile* File(std::u16string_view path);

    // Message box answers, taken in order; once they run out every box is
    // answered with OK.
    void QueueAnswers(std::vector<std::int32_t> buttons);

    // The registry under HKEY_CURRENT_USER, by key path ("Control Panel\\Cursors").
    void SetRegValue(std::u16string_view keyPath, std::u16string_view name, RegValue value);
    bool KeyExists(std::u16string_view keyPath) const;
    std::optional<RegValue> RegValueOf(std::u16string_view keyPath, std::u16string_view name) const;

    // Failures. The next calls whose line equals call fail: a registry or
    // pointer-reload call returns code; any other service raises a CAppError
    // with code and description. times < 0 means every matching call. The
    // first skip matching calls pass, so skip k-1 with times 1 fails exactly
    // the k-th call of that line.
    void FailCall(std::string call, std::int32_t code, std::u16string description = u"fake failure", int times = -1,
                  int skip = 0);
    // Runs action right after a call whose line equals call has done its work.
    void AfterCall(std::string call, std::function<void()> action);

    // --- what was seen ----------------------------------------------------
    // Throws std::logic_error if a call could not be recorded.
    const Calls& AllCalls() const;
    // Only the lines that start with one of prefixes, in order.
    Calls CallsStartingWith(std::initializer_list<std::string_view> prefixes) const;
    // The registry, reload and message box calls: what a pointer switch does.
    Calls SchemeCalls() const;
    const std::vector<ShownBox>& Boxes() const { return mBoxes; }
    const std::vector<CreateKeyArgs>& CreateKeyCalls() const { return mCreateKeyCalls; }
    const std::vector<SpiArgs>& SpiCalls() const { return mSpiCalls; }
    int OpenKeyCount() const { return static_cast<int>(mOpenKeys.size()); }
    int OpenFileCount() const { return mOpenFiles; }
    void ClearCalls();
    // Calls are recorded from the start. A test that measures the memory of
    // the code under test stops recording, so that the log is not counted.
    void RecordCalls(bool record) { mRecordCalls = record; }

    // --- CHostServices ------------------------------------------------------
    std::u16string AppDirectory() override;
    std::u16string ExeBaseName() override;
    std::u16string AppTitle() override;
    std::int32_t ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption) override;
    bool FileExists(std::u16string_view path) override;
    std::unique_ptr<CHostFile> OpenFileForRead(std::u16string_view path) override;
    std::int32_t FileLength(std::u16string_view path) override;
    HostFileTime FileModificationTime(std::u16string_view path) override;
    std::size_t DecodeAnsi(std::span<const std::byte> bytes, std::span<char16_t> text) override;
    std::int32_t CreateRegistryKey(HostKey key, std::u16string_view subKey, std::uint32_t reserved,
                                   std::u16string_view keyClass, std::uint32_t options, std::uint32_t samDesired,
                                   const HostSecurityAttributes& security, HostKey& result,
                                   std::uint32_t& disposition) override;
    std::int32_t SetRegistryValue(HostKey key, std::u16string_view valueName, std::uint32_t reserved,
                                  std::uint32_t type, std::span<const std::byte> data) override;
    std::int32_t CloseRegistryKey(HostKey key) override;
    std::int32_t SetSystemParameter(std::uint32_t action, std::uint32_t uiParam, std::uint32_t* pvParam,
                                    std::uint32_t winIni) override;

private:
    class CFakeFile;
    struct Fault {
        std::string call;
        std::int32_t code;
        std::u16string description;
        int timesLeft;
        int skipLeft;
    };
    using ValueMap = std::map<std::u16string, RegValue>; // keyed by the folded name

    // Records the call, then answers the injected fault for it, if any (null:
    // none). Allocates only to record, and not at all while calls are not recorded.
    const Fault* Enter(std::string_view line);
    // The same for a service that reports failure by throwing: the injected
    // fault is thrown as the host's error.
    void EnterOrThrow(std::string_view line);
    // Runs the actions queued for after the call.
    void Leave(std::string_view line);
    static std::u16string Fold(std::u16string_view text);

    Calls mCalls;
    bool mRecordCalls = true;
    bool mCallsIncomplete = false;
    std::vector<Fault> mFaults;
    std::vector<std::pair<std::string, std::function<void()>>> mAfter;
    std::map<std::u16string, FakeFile> mFiles; // keyed by the folded path
    std::vector<std::int32_t> mAnswers;
    std::size_t mNextAnswer = 0;
    std::vector<ShownBox> mBoxes;
    std::map<std::u16string, ValueMap> mKeys;    // keyed by the folded key path
    std::map<HostKey, std::u16string> mOpenKeys; // handle to folded key path
    HostKey mNextHandle = 0x1000;
    int mOpenFiles = 0;
    std::vector<CreateKeyArgs> mCreateKeyCalls;
    std::vector<SpiArgs> mSpiCalls;
};

} // namespace kirva::testing
