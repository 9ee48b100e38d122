#pragma once

// The end-to-end cases. Each one lays out its own tool folder in the Wine
// prefix (the prefix is a fresh clone per case), prepares the registry,
// drives the built program and checks what it shows and what it wrote.

#include <span>
#include <string>

#include "Report.h"

namespace kirva::wine {

struct CCaseContext {
    CReport& report;
    // The exe as built; cases copy it into folders of their own.
    std::wstring builtExe;

    // C:\kirva\<name>: a tool folder of the case's own.
    [[nodiscard]] static std::wstring ToolDir(const std::wstring& name) { return L"C:\\kirva\\" + name; }
};

struct CCase {
    const wchar_t* name;
    const wchar_t* summary;
    void (*run)(CCaseContext&);
};

std::span<const CCase> StartupCases();
std::span<const CCase> SwitchCases();
std::span<const CCase> DllPlantingCases();
std::span<const CCase> ConcurrencyCases();
// Run with the exe of the unpacked release package rather than the built one.
std::span<const CCase> PackageCases();

} // namespace kirva::wine
