// Every host call of a complete switch, made to fail in turn, one run per
// call: whichever call fails, the key is closed exactly once and before the
// error box, exactly one error box names the failure, and the registry holds
// exactly the writes made before the failing call. A failure in the finishing
// steps instead goes unnoticed and the switch completes.
//
// The calls come from a recorded complete switch, so a new host call in the
// switch is swept as soon as it exists; it only has to be classified below.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pointers/MSwitchPointers.h"
#include "tests/fake/CFakeHost.h"
#include "tests/unit/Expectations.h"
#include "tests/unit/pointers/MSchemeValues.h"

namespace kirva {
namespace {

using testing::Calls;
using testing::CFakeHost;
using testing::Dword;
using testing::EmptySz;
using testing::ErrorBoxText;
using testing::kAppTitle;
using testing::kCursorsKey;
using testing::kErrorStyle;
using testing::kPointerFileMissing;
using testing::kPointerSetFailed;
using testing::kSchemeSource;
using testing::kSwitchFinished;
using testing::RegValue;
using testing::Sz;
using testing::Utf16;
using testing::Utf8;

// What a failure of a call does to the switch.
enum class EFailure {
    HostService, // the service raises its own error, shown with the host's number
    FileTest,    // the same; and a file that is not there: the program's missing-file error
    KeyOpen,     // the program's key-open error
    ValueWrite,  // the program's value-write error
    Finishing,   // ignored: the switch goes on and completes
};

struct CCallKind {
    std::string_view label;
    bool exact; // the whole call line, or only its start
    EFailure failure;
};

// Host calls by their line in the fake's record; the first row that matches
// wins, so a whole line comes before a prefix it shares.
constexpr CCallKind kCallKinds[] = {
    {"set Scheme Source", true, EFailure::Finishing},
    {"set ", true, EFailure::Finishing}, // the key's default value
    {"set ", false, EFailure::ValueWrite},
    {"create ", false, EFailure::KeyOpen},
    {"closekey", true, EFailure::Finishing},
    {"spi ", false, EFailure::Finishing},
    {"exists ", false, EFailure::FileTest},
    {"appdir", true, EFailure::HostService},
    {"title", true, EFailure::HostService},
    {"box ", false, EFailure::HostService},
};

std::optional<EFailure> Classify(const std::string& call) {
    for (const CCallKind& kind : kCallKinds) {
        if (kind.exact ? call == kind.label : call.starts_with(kind.label)) {
            return kind.failure;
        }
    }
    return std::nullopt;
}

// The error that every failing host service raises in the sweep, and the
// code that failing registry calls return.
constexpr std::int32_t kHostErrorCode = 1450;
const std::u16string kHostErrorText = u"システム リソースが不足しているため、要求されたサービスを完了できません。";
const std::u16string kHostErrorNumberLine = u"000005AA"; // 1450
constexpr std::int32_t kRegistryErrorCode = 1021;

const std::string kSettings = "[KIRVA]\r\nArrow=arrow.cur\r\nIBeam=\r\nHand=same.cur\r\nWait=same.cur\r\n";

using CValues = std::map<std::u16string, RegValue>;

// What a complete custom switch writes for kSettings: the full paths of the
// three roles that name a file, and the two finishing values.
CValues CustomSwitchValues() {
    return {{u"Arrow", Sz(u"C:\\Tool\\data\\arrow.cur")},
            {u"Hand", Sz(u"C:\\Tool\\data\\same.cur")},
            {u"Wait", Sz(u"C:\\Tool\\data\\same.cur")},
            {std::u16string(kSchemeSource), Dword(0)},
            {u"", EmptySz()}};
}

// What a complete standard switch writes: every role empty, and the two
// finishing values.
CValues StandardSwitchValues() {
    CValues values{{std::u16string(kSchemeSource), Dword(0)}, {u"", EmptySz()}};
    for (const std::u16string_view role : testing::kPointerRoles) {
        values[std::u16string(role)] = EmptySz();
    }
    return values;
}

// Every value a switch writes: the roles and the two bookkeeping values.
std::vector<std::u16string> WrittenNames() {
    std::vector<std::u16string> names;
    for (const auto& [name, value] : StandardSwitchValues()) {
        names.push_back(name);
    }
    return names;
}

RegValue OldValue(std::u16string_view name) {
    if (name == kSchemeSource) {
        return Dword(2);
    }
    return Sz(u"old " + std::u16string(name));
}

// A tool in C:\Tool with its settings loaded and an earlier scheme in the key.
struct CSweepTool {
    CFakeHost host;
    CINIFile settings{host};

    CSweepTool() {
        host.AddFile(u"C:\\Tool\\data\\KIRVA_pointer.ini", kSettings);
        host.AddFile(u"C:\\Tool\\data\\arrow.cur", "cursor");
        host.AddFile(u"C:\\Tool\\data\\same.cur", "cursor");
        EXPECT_TRUE(settings.ReadINIFile(u"C:\\Tool\\data\\KIRVA_pointer.ini"));
        for (const std::u16string& name : WrittenNames()) {
            host.SetRegValue(kCursorsKey, name, OldValue(name));
        }
        host.ClearCalls();
    }
};

struct CSwitch {
    const char* name;
    std::function<void(CSweepTool&)> run;
    std::u16string keyOpenDescription; // what the key-open error says for kRegistryErrorCode
    CValues written;                   // every value a complete run writes, with its data
};

const CSwitch kSwitches[] = {
    {"custom switch", [](CSweepTool& tool) { SetToMyPointer(tool.host, tool.settings); }, kPointerSetFailed + u"(1021)",
     CustomSwitchValues()},
    {"standard switch", [](CSweepTool& tool) { SetToWindowsPointer(tool.host); }, kPointerSetFailed,
     StandardSwitchValues()},
};

// How call number `index` of the recorded switch is made to fail.
struct CInjected {
    std::size_t index;
    EFailure failure;
    bool fileAbsent = false; // a file test that finds no file rather than one that fails
};

std::string Describe(const Calls& calls, const CInjected& injected) {
    return "call " + std::to_string(injected.index) + " \"" + calls[injected.index] + "\"" +
           (injected.fileAbsent ? ", the file not there" : ", failing");
}

// How often line occurs in calls before index: the call at index is the
// occurrence with this number, counted from 0.
int OccurrenceOf(const Calls& calls, std::size_t index) {
    return static_cast<int>(
        std::count(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(index), calls[index]));
}

void Inject(CSweepTool& tool, const Calls& calls, const CInjected& injected) {
    const std::string& line = calls[injected.index];
    const int occurrence = OccurrenceOf(calls, injected.index);
    if (!injected.fileAbsent) {
        const bool registry = injected.failure == EFailure::KeyOpen || injected.failure == EFailure::ValueWrite ||
                              injected.failure == EFailure::Finishing;
        tool.host.FailCall(line, registry ? kRegistryErrorCode : kHostErrorCode, kHostErrorText, 1, occurrence);
        return;
    }
    // The file vanishes right before the test of this occurrence: after the
    // previous test of the same path, or before the run for the first one.
    const std::u16string path = Utf16(line.substr(std::string_view("exists ").size()));
    if (occurrence == 0) {
        tool.host.RemoveFile(path);
        return;
    }
    auto seen = std::make_shared<int>(0);
    tool.host.AfterCall(line, [&host = tool.host, path, seen, occurrence] {
        if (++*seen == occurrence) {
            host.RemoveFile(path);
        }
    });
}

std::u16string ExpectedErrorText(const CSwitch& operation, const Calls& calls, const CInjected& injected) {
    if (injected.fileAbsent) {
        const std::string& line = calls[injected.index];
        return ErrorBoxText(kPointerFileMissing + Utf16(line.substr(std::string_view("exists ").size())), u"80040204");
    }
    switch (injected.failure) {
    case EFailure::KeyOpen: return ErrorBoxText(operation.keyOpenDescription, u"80040202");
    case EFailure::ValueWrite: return ErrorBoxText(kPointerSetFailed, u"80040203");
    case EFailure::HostService:
    case EFailure::FileTest: return ErrorBoxText(kHostErrorText, kHostErrorNumberLine);
    case EFailure::Finishing: break;
    }
    return {};
}

std::ptrdiff_t IndexOf(const Calls& calls, std::string_view line) {
    const auto found = std::find(calls.begin(), calls.end(), line);
    return found == calls.end() ? -1 : found - calls.begin();
}

void ExpectInvariants(const CSwitch& operation, const Calls& reference, const CInjected& injected) {
    SCOPED_TRACE(Describe(reference, injected));
    CSweepTool tool;
    Inject(tool, reference, injected);
    operation.run(tool);

    const Calls& calls = tool.host.AllCalls();
    const auto failing = static_cast<std::ptrdiff_t>(injected.index);
    // Up to the failing call the run is the complete one.
    ASSERT_GT(calls.size(), injected.index);
    EXPECT_TRUE(std::equal(calls.begin(), calls.begin() + failing + 1, reference.begin()));

    const bool completes = injected.failure == EFailure::Finishing && !injected.fileAbsent;
    std::vector<testing::ShownBox> errorBoxes;
    bool completionShown = false;
    for (const auto& box : tool.host.Boxes()) {
        if (box.style == testing::kErrorStyle) {
            errorBoxes.push_back(box);
        }
        completionShown = completionShown || (box.style == testing::kInformationStyle && box.text == kSwitchFinished);
    }
    if (completes) {
        EXPECT_TRUE(errorBoxes.empty()) << "a failed finishing step is not reported";
        EXPECT_TRUE(completionShown);
    } else {
        ASSERT_EQ(errorBoxes.size(), 1U) << "exactly one error box";
        EXPECT_EQ(Utf8(errorBoxes[0].text), Utf8(ExpectedErrorText(operation, reference, injected)));
        EXPECT_EQ(errorBoxes[0].caption, kAppTitle);
        EXPECT_FALSE(completionShown) << "no completion box after an error";
    }

    // The key was open if it was created before the failing call (or the
    // failure let the switch go on); it is then closed once, before the box.
    const std::ptrdiff_t create = IndexOf(reference, "create HKCU\\Control Panel\\Cursors");
    const bool opened = completes || (create >= 0 && create < failing);
    const auto closes = std::count(calls.begin(), calls.end(), "closekey");
    EXPECT_EQ(closes, opened ? 1 : 0) << "the key is closed exactly once if it was opened";
    EXPECT_EQ(tool.host.OpenKeyCount(), 0);
    if (opened && !completes) {
        const std::ptrdiff_t close = IndexOf(calls, "closekey");
        const std::ptrdiff_t box = IndexOf(calls, "box 0x10");
        EXPECT_TRUE(close >= 0 && close < box) << "the key is closed before the error box";
    }
    if (!completes) {
        for (auto call = calls.begin() + failing + 1; call != calls.end(); ++call) {
            EXPECT_FALSE(call->starts_with("set ") || call->starts_with("spi ")) << "after the error: " << *call;
        }
    }

    // The registry holds the writes made before the failing call; a failed
    // finishing write is the one write missing from a completed switch.
    for (const std::u16string& name : WrittenNames()) {
        const std::ptrdiff_t write = IndexOf(reference, "set " + Utf8(name));
        const bool written = write >= 0 && (completes ? write != failing : write < failing);
        const RegValue expected = written ? operation.written.at(name) : OldValue(name);
        EXPECT_EQ(tool.host.RegValueOf(kCursorsKey, name), expected) << "value \"" << Utf8(name) << "\"";
    }
}

TEST(SwitchFaultSweep, EveryHostCallOfASwitchFailsCleanly) {
    for (const CSwitch& operation : kSwitches) {
        SCOPED_TRACE(operation.name);
        CSweepTool complete;
        operation.run(complete);
        const Calls reference = complete.host.AllCalls();
        ASSERT_EQ(complete.host.Boxes().size(), 2U);
        ASSERT_EQ(complete.host.Boxes().back().text, kSwitchFinished) << "the recorded switch completes";
        // The recorded switch writes exactly the values expected of it.
        for (const std::u16string& name : WrittenNames()) {
            const auto written = operation.written.find(name);
            const RegValue expected = written != operation.written.end() ? written->second : OldValue(name);
            EXPECT_EQ(complete.host.RegValueOf(kCursorsKey, name), expected) << "value \"" << Utf8(name) << "\"";
            EXPECT_EQ(IndexOf(reference, "set " + Utf8(name)) >= 0, written != operation.written.end())
                << "value \"" << Utf8(name) << "\" written";
        }

        for (std::size_t index = 0; index < reference.size(); ++index) {
            const std::optional<EFailure> failure = Classify(reference[index]);
            if (!failure) {
                ADD_FAILURE() << "host call \"" << reference[index] << "\" is not classified in kCallKinds";
                continue;
            }
            ExpectInvariants(operation, reference, {index, *failure});
            if (*failure == EFailure::FileTest) {
                ExpectInvariants(operation, reference, {index, *failure, true});
            }
        }
    }
}

} // namespace
} // namespace kirva
