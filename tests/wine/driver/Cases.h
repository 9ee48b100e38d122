#pragma once

// The end-to-end cases. Each one lays out its own tool folder in the Wine
// prefix (the prefix is a fresh clone per case), prepares the registry,
// drives the built program and checks what it shows and what it wrote.
//
// The driver's case table is the one list of cases: each file of cases
// registers its table with a CCaseGroup at namespace scope, and the build
// makes a CTest test of every case that `kirva_wine_driver list` prints.

#include <span>
#include <string>
#include <vector>

#include "Report.h"

namespace kirva::wine {

struct CCaseContext {
    CReport& report;
    // The exe the case drives: as built, which cases copy into folders of
    // their own, or the one of the unpacked release package.
    std::wstring builtExe;

    // C:\kirva\<name>: a tool folder of the case's own.
    [[nodiscard]] static std::wstring ToolDir(const std::wstring& name) { return L"C:\\kirva\\" + name; }
};

struct CCase {
    // Lower-case letters, digits and "_": the test is named wine_<name>.
    const wchar_t* name;
    const wchar_t* summary;
    void (*run)(CCaseContext&);
};

// What the case is started with.
enum class ECaseTarget {
    BuiltExe,       // KIRVA_pointer.exe as built
    ReleasePackage, // the release zip, unpacked by run-case.sh into a folder of the prefix
};

// Registers a table of cases once, when the driver starts:
//   const CCaseGroup kRegistered{kSwitchCases};
class CCaseGroup {
public:
    explicit CCaseGroup(std::span<const CCase> cases, ECaseTarget target = ECaseTarget::BuiltExe);
};

struct CRegisteredCase {
    CCase item;
    ECaseTarget target;
};

// Every registered case, sorted by name.
std::vector<CRegisteredCase> RegisteredCases();

} // namespace kirva::wine
