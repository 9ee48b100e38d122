#pragma once

// The driver's report: every check prints one line, "ok" or "FAIL", in UTF-8
// on stdout. A failed Expect lets the case go on (so one run shows every
// mismatch); a failed Require stops the case, because what follows depends
// on it.

#include <stdexcept>
#include <string>
#include <string_view>

namespace kirva::wine {

// Writes UTF-8 bytes of our own converting straight to the stdout handle,
// so that the text arrives unchanged in the pipe whatever the console code
// page is.
void PrintLine(std::wstring_view line);

class CCaseAborted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CReport {
public:
    bool Expect(bool condition, std::wstring_view what, std::wstring_view detail = {});
    void Require(bool condition, std::wstring_view what, std::wstring_view detail = {});
    bool ExpectEqual(std::wstring_view what, std::wstring_view expected, std::wstring_view actual);
    bool ExpectEqual(std::wstring_view what, long long expected, long long actual);
    [[noreturn]] void Abort(std::wstring_view what);
    void Note(std::wstring_view text);

    [[nodiscard]] int FailureCount() const { return mFailures; }

private:
    int mFailures = 0;
};

} // namespace kirva::wine
