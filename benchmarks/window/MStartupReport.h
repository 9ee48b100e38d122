#pragma once

// How the start-up benchmark's programs tell the timer that starts them
// (StartupTimer.cpp) what happened when: one line of text per event on the
// standard output handle the timer gave them, a pipe. Times are
// QueryPerformanceCounter ticks, a clock that every process of the machine
// shares, so the timer can subtract its own reading taken just before
// CreateProcessW. Without such a handle (the program started by hand) the
// lines go nowhere.
//
//   mark <name> <ticks>     an instant: "entry" (wWinMain reached), "painted"
//   phase <name> <ticks>    time spent in one phase of the start, in ticks

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace kirva::bench {

inline long long Now() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// Formatted by hand: printf would add mingw's own implementation to the
// tool's benchmark build, which the shipped exe does not carry.
inline void ReportLine(const char* kind, const char* name, long long ticks) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        return;
    }
    char line[128];
    std::size_t length = 0;
    for (const char* part : {kind, " ", name, " "}) {
        const std::size_t size = std::min(std::strlen(part), sizeof(line) / 2 - length);
        std::memcpy(line + length, part, size);
        length += size;
    }
    char digits[24];
    std::size_t count = 0;
    unsigned long long value = ticks < 0 ? 0ULL : static_cast<unsigned long long>(ticks);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        line[length++] = digits[--count];
    }
    line[length++] = '\n';
    DWORD written = 0;
    ::WriteFile(out, line, static_cast<DWORD>(length), &written, nullptr);
}

inline void ReportMark(const char* name) { ReportLine("mark", name, Now()); }

} // namespace kirva::bench
