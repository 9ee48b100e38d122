/*
 * Times messages sent to the program's windows and keeps the outcome in one record for the whole
 * driver process. SendAndRecord is the only writer; AnswersNow goes through it with WM_NULL, so
 * each poll of a wait adds to the same record that ReportAnswers judges at the end.
 */
#include "Answering.h"

#include <algorithm>

#include "WindowProbe.h"

namespace kirva::wine {

namespace {

CAnswerRecord gAnswers;

std::wstring Milliseconds(std::chrono::microseconds time) {
    // Rounds to the nearest tenth: 1250 us gives 1300 / 100 = 13, shown as "1.3 ms".
    const long long tenths = (time.count() + 50) / 100;
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L" ms";
}

} // namespace

std::optional<LRESULT> SendAndRecord(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto sent = std::chrono::steady_clock::now();
    DWORD_PTR result = 0;
    const LRESULT answered = SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL,
                                                 static_cast<UINT>(kNotRespondingAfter.count()), &result);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent);
    // Zero means that the send failed or timed out; a window procedure that returns 0 still counts
    // as answered, because its reply arrives in result.
    if (answered == 0) {
        if (IsWindow(window)) {
            ++gAnswers.unanswered;
        }
        return std::nullopt;
    }
    ++gAnswers.answered;
    if (took > gAnswers.slowest) {
        gAnswers.slowest = took;
        gAnswers.slowestWindow = DescribeWindow(window);
    }
    return static_cast<LRESULT>(result);
}

// SendAndRecord also returns nothing for a window that is gone, which is not a missed answer.
bool AnswersNow(HWND window) { return SendAndRecord(window, WM_NULL, 0, 0).has_value() || !IsWindow(window); }

const CAnswerRecord& AnswersSoFar() { return gAnswers; }

void ReportAnswers(CReport& report) {
    if (gAnswers.answered == 0 && gAnswers.unanswered == 0) {
        return;
    }
    report.Note(L"slowest answer of the program: " + Milliseconds(gAnswers.slowest) + L" (" + gAnswers.slowestWindow +
                L"), of " + std::to_wstring(gAnswers.answered) + L" messages answered");
    report.Expect(gAnswers.unanswered == 0, L"no message waited 5 s unanswered (the system's not-responding mark)",
                  std::to_wstring(gAnswers.unanswered) + L" unanswered");
}

} // namespace kirva::wine
