// Runs one program and reports how long it ran and its peak memory:
//
//   run_measured RESULTFILE PROGRAM [ARGS...]
//
// writes "<wall nanoseconds> <peak resident KiB> <exit status>" to RESULTFILE.
// The program's standard streams are this one's.
//
// Linux counts into a process's peak the peak of the image it replaced at
// exec. A child started straight from the comparison script would so report at
// least the script interpreter's memory; started from this small program, the
// figure is the child's own.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

long long NowNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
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
        ::execv(argv[2], argv + 2);
        std::perror("execv");
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 2;
    }
    const long long wall = NowNanoseconds() - start;
    std::FILE* result = std::fopen(argv[1], "w");
    if (result == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::fprintf(result, "%lld %ld %d\n", wall, usage.ru_maxrss, exitStatus);
    return std::fclose(result) == 0 ? 0 : 2;
}
