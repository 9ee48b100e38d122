#pragma once

// The table of settings inputs that the switch and hostile-input cases share:
// a settings file given as raw bytes, the pointer files laid out beside it,
// and what a custom switch with it must end in, checked the same way for
// every row (the result box, the roles, the finishing values and the whole
// hive).

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CaseSupport.h"
#include "Cases.h"
#include "MessageBoxProbe.h"
#include "ToolFolder.h"
#include "ToolRun.h"

namespace kirva::wine {

using CClock = std::chrono::steady_clock;

// "1234 ms" since start, for notes.
std::wstring MillisecondsSince(CClock::time_point start);

// Roles, each with the file of the data folder that it is to name.
using CRoleFileNames = std::vector<std::pair<std::wstring, std::wstring>>;

// The full paths in tool's data folder that a switch writes for the roles.
CRoleValues Files(const CToolFolder& tool, const CRoleFileNames& roles);

struct CSettingsInput {
    std::wstring what;
    // The tool folder, e.g. CCaseContext::ToolDir(L"huge").
    std::wstring dir;
    std::function<std::string()> bytes;
    std::vector<std::wstring> pointerFiles;
    // The box that ends the custom switch, for the tool folder laid out.
    std::function<CExpectedBox(const CToolFolder&)> result;
    // The roles the switch writes, with their files (all others keep their
    // seeded values).
    CRoleFileNames written;
    bool finished;
    // The box is far wider than the screen: it is centred, so its icon lies
    // off the screen and cannot be read from the pixels; only its text and
    // button are checked.
    bool wideBox = false;
};

// Clicks the custom switch, confirms, and reads the box that ends it, which
// is left open.
CMessageBoxInfo SwitchAndReadResultBox(CReport& report, CToolRun& run, const std::wstring& what);

// Starts the tool with the settings, which must give a normal start (waited
// for as wait says), runs a custom switch and checks its box, the pointer key
// and the whole hive.
void SwitchWithSettings(CCaseContext& context, const CSettingsInput& input, EWindowWait wait = EWindowWait::Bounded);

} // namespace kirva::wine
