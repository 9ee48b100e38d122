#pragma once

// Waits for what a window of the program is to do (paint, move the focus,
// take a key) that hold the program to what its user sees rather than to a
// time. The system marks a window as not responding once a message has
// waited 5 s for it unanswered; a slow answer on a machine busy with other
// Wine cases is no fault, that mark is. So these waits ask the window a
// message at every poll and record each answer: a window that leaves one
// unanswered for 5 s fails the case, and the slowest answer goes into the
// case's report.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "Report.h"

namespace kirva::wine {

using namespace std::chrono_literals;

// How long a message may wait for an answer before the system marks the
// window as not responding.
inline constexpr std::chrono::milliseconds kNotRespondingAfter = 5s;
// A wait gives up on its condition only once the window has answered this
// many messages meanwhile, however long they took: on a loaded machine it
// waits longer, never shorter, than its bound.
inline constexpr int kAnswersBeforeGivingUp = 25;

// Sends window the message and waits for its answer, at most until the
// not-responding mark; records how long the answer took, or that none came.
// Nothing (and nothing recorded) for a window that is gone.
std::optional<LRESULT> SendAndRecord(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// False when window left a message unanswered up to the mark.
bool AnswersNow(HWND window);

// What the case's waits saw of the program's answers.
struct CAnswerRecord {
    int answered = 0;
    int unanswered = 0;
    std::chrono::microseconds slowest{0};
    std::wstring slowestWindow; // which window gave the slowest answer
};
const CAnswerRecord& AnswersSoFar();

// Checks at the end of a case that no message waited unanswered up to the
// mark, and notes the slowest answer.
void ReportAnswers(CReport& report);

// Polls condition every 20 ms until it holds, asking window for an answer at
// each poll. Gives up when window stops answering (not responding) or is
// gone, or when condition has not held for at least bound and over
// kAnswersBeforeGivingUp answers.
template <typename Condition>
bool WaitWhileAnswering(HWND window, std::chrono::milliseconds bound, Condition condition) {
    const auto start = std::chrono::steady_clock::now();
    int answers = 0;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (!IsWindow(window) || !AnswersNow(window)) {
            return condition();
        }
        ++answers;
        if (answers >= kAnswersBeforeGivingUp && std::chrono::steady_clock::now() - start >= bound) {
            return false;
        }
        Sleep(20);
    }
}

} // namespace kirva::wine
