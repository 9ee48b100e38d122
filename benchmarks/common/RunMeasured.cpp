// Runs one program and reports how long it ran and its peak memory:
//
//   run_measured RESULTFILE PROGRAM [ARGS...]
//
// writes "<wall nanoseconds> <peak resident KiB> <peak address space KiB>
// <exit status>" to RESULTFILE. The program's standard streams are this one's.
//
// Linux counts into a process's peak resident set the peak of the image it
// replaced at exec. A child started straight from the comparison script would
// so report at least the script interpreter's memory; started from this small
// program, the figure is the child's own.
//
// The resident peak misses memory that is reserved and never touched, which
// on Windows is commit charge all the same: the heap there commits what it
// reserves. The peak address space (VmPeak) counts it. The kernel keeps that
// figure only in the process's memory map, which is gone once the process has
// exited, so the child runs traced, with its exit as the only event asked for:
// at that stop its memory is still there to read, and it is let go at once.
// The other stops of a traced process are the start at exec and the signals it
// receives; each signal is passed on unchanged.

#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

long long NowNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The "VmPeak:" line of /proc/PID/status, in KiB; -1 when it cannot be read.
long PeakAddressSpaceKib(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    std::FILE* status = std::fopen(path.c_str(), "r");
    if (status == nullptr) {
        return -1;
    }
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmPeak: %ld kB", &peak) == 1) {
            break;
        }
    }
    std::fclose(status);
    return peak;
}

bool IsExitStop(int status) { return status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)); }

// The signal to pass on at a stop that is not the exec or the exit: the one
// the child is about to receive, or none where the stop is the child's own
// stop on SIGSTOP and the like (a group stop, which has no signal information).
// A child traced this way cannot be held at such a stop: it goes on. The
// programs measured here never stop themselves.
int SignalToDeliver(pid_t child, int status) {
    siginfo_t info{};
    if (::ptrace(PTRACE_GETSIGINFO, child, nullptr, &info) != 0) {
        return 0;
    }
    return WSTOPSIG(status);
}

// Lets a stopped child go on; signal is the one to deliver, or 0.
bool Continue(pid_t child, int signal) {
    if (::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))) == 0) {
        return true;
    }
    std::perror("ptrace PTRACE_CONT");
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RESULTFILE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const long long start = NowNanoseconds();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            std::perror("ptrace PTRACE_TRACEME (the peak address space is read at the exit stop)");
            ::_exit(126);
        }
        ::execv(argv[2], argv + 2);
        std::perror("execv");
        ::_exit(127);
    }

    // The first stop is the exec: from there on only the exit is traced, and
    // the child dies with this program if this one ends first.
    bool started = false;
    long peakAddressSpace = -1;
    int status = 0;
    rusage usage{};
    for (;;) {
        if (::wait4(child, &status, 0, &usage) != child) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("wait4");
            return 2;
        }
        if (!WIFSTOPPED(status)) {
            break;
        }
        int deliver = 0;
        if (!started && WSTOPSIG(status) == SIGTRAP) {
            started = true;
            if (::ptrace(PTRACE_SETOPTIONS, child, nullptr,
                         reinterpret_cast<void*>(static_cast<long>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL))) != 0) {
                std::perror("ptrace PTRACE_SETOPTIONS");
                ::kill(child, SIGKILL);
                return 2;
            }
        } else if (IsExitStop(status)) {
            peakAddressSpace = PeakAddressSpaceKib(child);
        } else {
            deliver = SignalToDeliver(child, status);
        }
        if (!Continue(child, deliver)) {
            ::kill(child, SIGKILL);
            return 2;
        }
    }
    const long long wall = NowNanoseconds() - start;
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (exitStatus == 0 && peakAddressSpace < 0) {
        std::fprintf(stderr, "%s: the peak address space of %s could not be read\n", argv[0], argv[2]);
        return 2;
    }
    std::FILE* result = std::fopen(argv[1], "w");
    if (result == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::fprintf(result, "%lld %ld %ld %d\n", wall, usage.ru_maxrss, peakAddressSpace, exitStatus);
    return std::fclose(result) == 0 ? 0 : 2;
}
