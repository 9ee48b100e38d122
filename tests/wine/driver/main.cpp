// kirva_wine_driver: drives KIRVA_pointer.exe under Wine for the end-to-end
// tests, from inside the same Wine prefix.
//
//   kirva_wine_driver list      one line per case: name, TAB, exe or package, TAB, summary
//   kirva_wine_driver run <exe> <case>
//   kirva_wine_driver screenshot <exe> <out.bmp> [<report.txt>]
//   kirva_wine_driver dump-hkcu
//
// Exit code 0 when everything checked held, 1 when a check failed, 2 on a
// usage error.

#include <windows.h>

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "Answering.h"
#include "Cases.h"
#include "Expectations.h"
#include "Registry.h"
#include "Report.h"
#include "Screen.h"
#include "SystemFonts.h"
#include "Text.h"
#include "ToolRun.h"
#include "Wait.h"
#include "WindowPicture.h"
#include "WindowProbe.h"
#include "host/win32/CWinHandle.h"

namespace kirva::wine {

namespace {

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr UINT kJapaneseAnsiCodePage = 932;

// Coordinates must be read unscaled, in the target's own pixels.
void BecomeDpiAware() {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    auto setContext = reinterpret_cast<SetContextFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (setContext != nullptr) {
        setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))); // per monitor v2
    }
}

// A case name is part of a CTest test name and of the case list that the
// build reads: lower-case letters, digits and "_".
bool IsCaseName(std::wstring_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
    });
}

int Usage() {
    PrintLine(
        L"usage: kirva_wine_driver list | run <exe> <case> | screenshot <exe> <out.bmp> [<report.txt>] | dump-hkcu");
    return kExitUsage;
}

// Refuses a table that the build could not turn into one test per case.
int ListCases() {
    const std::vector<CRegisteredCase> cases = RegisteredCases();
    std::set<std::wstring> names;
    for (const CRegisteredCase& registered : cases) {
        const std::wstring name = registered.item.name;
        if (!IsCaseName(name)) {
            PrintLine(L"case name not made of a-z, 0-9 and _ only: \"" + name + L"\"");
            return kExitUsage;
        }
        if (!names.insert(name).second) {
            PrintLine(L"case registered twice: " + name);
            return kExitUsage;
        }
    }
    for (const CRegisteredCase& registered : cases) {
        const wchar_t* target = registered.target == ECaseTarget::ReleasePackage ? L"package" : L"exe";
        PrintLine(std::wstring(registered.item.name) + L"\t" + target + L"\t" + registered.item.summary);
    }
    return kExitPassed;
}

int RunCase(const std::wstring& exe, const std::wstring& name) {
    for (const CRegisteredCase& registered : RegisteredCases()) {
        const CCase& item = registered.item;
        if (name != item.name) {
            continue;
        }
        PrintLine(L"# case " + name + L": " + item.summary);
        CReport report;
        CCaseContext context{report, exe};
        try {
            // The settings files are written in code page 932 and the program
            // reads them in the ANSI code page: the prefix must run Japanese.
            const bool japanese = GetACP() == kJapaneseAnsiCodePage;
            report.Require(japanese, L"Wine runs with ANSI code page 932",
                           japanese ? L"" : L"got " + std::to_wstring(GetACP()) + L": is ja_JP.UTF-8 generated?");
            const std::wstring missing = JapaneseMissingFromSystemFonts();
            report.Require(missing.empty(), L"the system's fonts show Japanese text", missing);
            item.run(context);
        } catch (const CCaseAborted&) {
            report.Note(L"case stopped at the failed check above");
        } catch (const std::exception& error) {
            report.Expect(false, L"case ran without an error", FromUtf8(error.what()));
        }
        ReportAnswers(report);
        if (report.FailureCount() == 0) {
            PrintLine(L"PASS " + name);
            return kExitPassed;
        }
        PrintLine(L"FAIL " + name + L": " + std::to_wstring(report.FailureCount()) + L" checks failed");
        return kExitFailed;
    }
    PrintLine(L"unknown case: " + name);
    return kExitUsage;
}

// Starts the tool, waits for its window, saves the window as it shows on the
// screen (with the frame, where Wine draws one) once every control of it has
// painted, and closes the tool again. Saves nothing when a control has not
// painted within the bound, and says which.
int Screenshot(const std::wstring& exe, const std::wstring& out) {
    CReport report;
    const std::wstring missing = JapaneseMissingFromSystemFonts();
    if (!report.Expect(missing.empty(), L"the system's fonts show Japanese text", missing)) {
        return kExitFailed;
    }
    try {
        CToolRun run(report, exe);
        HWND window = run.WaitForMainWindow();
        const CWindowPicture picture = CapturePaintedWindow(window, kBoxPaintTimeout);
        if (report.Expect(picture.image.has_value(), L"every control of the window painted", picture.unpainted)) {
            report.Expect(SaveBmp(*picture.image, out), L"screenshot saved to " + out);
        }
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        run.ExpectExit(L"tool closed after the screenshot");
    } catch (const std::exception& error) {
        report.Expect(false, L"screenshot taken", FromUtf8(error.what()));
    }
    return report.FailureCount() == 0 ? kExitPassed : kExitFailed;
}

int DumpCurrentUser() {
    PrintLine(DumpSnapshot(SnapshotCurrentUser()));
    return kExitPassed;
}

} // namespace

} // namespace kirva::wine

int wmain(int argc, wchar_t** argv) {
    using namespace kirva::wine;
    BecomeDpiAware();
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == L"list") {
        return ListCases();
    }
    if (args.size() == 3 && args[0] == L"run") {
        return RunCase(args[1], args[2]);
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == L"screenshot") {
        // Wine 10 gives a program that `explorer /desktop=` starts no standard
        // output: the caller can have the report written to a file instead.
        kirva::CFileHandle report;
        if (args.size() == 4) {
            report = kirva::CFileHandle(CreateFileW(args[3].c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!report || !SetStdHandle(STD_OUTPUT_HANDLE, report.Get())) {
                return kExitUsage;
            }
        }
        return Screenshot(args[1], args[2]);
    }
    if (args.size() == 1 && args[0] == L"dump-hkcu") {
        return DumpCurrentUser();
    }
    return Usage();
}
