#include "Report.h"

#include <windows.h>

#include "Text.h"

namespace kirva::wine {

void PrintLine(std::wstring_view line) {
    std::string bytes = Utf8(line);
    bytes += '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool CReport::Expect(bool condition, std::wstring_view what, std::wstring_view detail) {
    std::wstring line = condition ? L"ok   - " : L"FAIL - ";
    line += what;
    if (!detail.empty()) {
        line += L": ";
        line += detail;
    }
    PrintLine(line);
    if (!condition) {
        ++mFailures;
    }
    return condition;
}

void CReport::Require(bool condition, std::wstring_view what, std::wstring_view detail) {
    if (!Expect(condition, what, detail)) {
        throw CCaseAborted("a required check failed");
    }
}

bool CReport::ExpectEqual(std::wstring_view what, std::wstring_view expected, std::wstring_view actual) {
    if (expected == actual) {
        return Expect(true, what, L"\"" + Visible(actual) + L"\"");
    }
    return Expect(false, what, L"expected \"" + Visible(expected) + L"\", got \"" + Visible(actual) + L"\"");
}

bool CReport::ExpectEqual(std::wstring_view what, long long expected, long long actual) {
    if (expected == actual) {
        return Expect(true, what, std::to_wstring(actual));
    }
    return Expect(false, what, L"expected " + std::to_wstring(expected) + L", got " + std::to_wstring(actual));
}

void CReport::Abort(std::wstring_view what) {
    Expect(false, what);
    throw CCaseAborted("case aborted");
}

void CReport::Note(std::wstring_view text) { PrintLine(L"#      " + std::wstring(text)); }

} // namespace kirva::wine
