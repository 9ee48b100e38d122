// The start-up benchmark's timer: runs inside Wine and starts the programs it
// is given itself, with CreateProcessW, so that what it measures starts at
// the creation of the Windows process, not at the start of the `wine`
// launcher, which spends about as long again before any program is created.
//
//   StartupTimer.exe [--phases] ROUNDS PROGRAM...
//
// A PROGRAM may carry arguments of its own after a "|" (a character that no
// Windows file name holds): MinimalWindow.exe|--tool-texts.
//
// Starts each program once to warm up, then ROUNDS rounds of all of them in
// turn, each round beginning with the next program, and prints one line per
// run:
//
//   run <program index> <round> <name> <microseconds> ...
//
// with the microseconds from just before CreateProcessW to each mark the
// program reported (entry, painted: see MStartupReport.h) and to the end of
// the process (exit), and the time of each phase the program reported. With
// --phases the programs get --phases on their command line. A program that
// ends with a code other than 0 ends the timer with 1.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "benchmarks/window/MStartupReport.h"

namespace {

struct Run {
    std::string report; // the lines the program wrote
    long long created = 0;
    long long ended = 0;
    DWORD exitCode = 0;
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "StartupTimer: %s failed with %lu\n", what, ::GetLastError());
    std::exit(1);
}

Run RunOnce(const std::wstring& entry, bool phases) {
    const std::size_t bar = entry.find(L'|');
    const std::wstring program = entry.substr(0, bar);
    std::wstring commandLine = L"\"" + program + L"\"";
    if (bar != std::wstring::npos) {
        commandLine += L" " + entry.substr(bar + 1);
    }
    if (phases) {
        commandLine += L" --phases";
    }

    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (::CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16) == FALSE) {
        Fail("CreatePipe");
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};

    Run run;
    run.created = kirva::bench::Now();
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                         &process) == FALSE) {
        Fail("CreateProcessW");
    }
    ::CloseHandle(writeEnd);
    ::CloseHandle(process.hThread);
    // The pipe reaches its end when the process has ended and its handles
    // are closed.
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) != FALSE && got > 0) {
        run.report.append(buffer, got);
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    run.ended = kirva::bench::Now();
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(readEnd);
    return run;
}

long long Microseconds(long long ticks) {
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return ticks * 1000000 / frequency.QuadPart;
}

void Print(std::size_t index, int round, const Run& run) {
    std::printf("run %zu %d", index, round);
    std::size_t at = 0;
    while (at < run.report.size()) {
        std::size_t end = run.report.find('\n', at);
        if (end == std::string::npos) {
            end = run.report.size();
        }
        const std::string line = run.report.substr(at, end - at);
        at = end + 1;
        char kind[16] = {};
        char name[64] = {};
        long long ticks = 0;
        if (std::sscanf(line.c_str(), "%15s %63s %lld", kind, name, &ticks) != 3) {
            continue;
        }
        if (std::strcmp(kind, "mark") == 0) {
            std::printf(" %s %lld", name, Microseconds(ticks - run.created));
        } else if (std::strcmp(kind, "phase") == 0) {
            std::printf(" phase:%s %lld", name, Microseconds(ticks));
        }
    }
    std::printf(" exit %lld\n", Microseconds(run.ended - run.created));
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    int first = 1;
    bool phases = false;
    if (argc > first && std::wcscmp(argv[first], L"--phases") == 0) {
        phases = true;
        ++first;
    }
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: StartupTimer.exe [--phases] ROUNDS PROGRAM...\n");
        return 2;
    }
    const int rounds = static_cast<int>(std::wcstol(argv[first], nullptr, 10));
    const std::vector<std::wstring> programs(argv + first + 1, argv + argc);
    for (const std::wstring& program : programs) {
        RunOnce(program, phases);
    }
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            const std::size_t index = (static_cast<std::size_t>(round) + turn) % programs.size();
            const Run run = RunOnce(programs[index], phases);
            if (run.exitCode != 0) {
                std::fprintf(stderr, "StartupTimer: program %zu ended with %lu\n", index, run.exitCode);
                return 1;
            }
            Print(index, round, run);
        }
    }
    return 0;
}
