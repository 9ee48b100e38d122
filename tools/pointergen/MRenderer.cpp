/*
 * Turns SVG documents into PNG bytes by running an external program once per job. Render spreads
 * the jobs over a few threads, and RenderOne takes one job through its files: write the SVG, spawn
 * the program, wait for it, read the PNG back. The threads share the temporary folder, so job
 * names must differ within a call. The first failure is kept and thrown again on the calling
 * thread.
 */
#include "MRenderer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ; // NOLINT: the environment that the renderer inherits

namespace kirva::pointergen {
namespace {

// Enough to keep the build machine busy without crowding out the rest of a
// parallel build.
constexpr unsigned kMostRenderersAtOnce = 8;

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Tested after close, because buffered text may reach the disk, and fail to, only then.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the stream buffer directly and do not set the stream's flags, so the
    // failure seen here is that of opening the file.
    if (!in.eof() && in.fail()) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return bytes;
}

} // namespace

CRenderer::CRenderer(std::string program) : mProgram(std::move(program)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kirva-render-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    }
    mFolder = pattern;
}

CRenderer::~CRenderer() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::filesystem::remove_all(mFolder, ignored);
}

Bytes CRenderer::RenderOne(const CRenderJob& job) const {
    const std::filesystem::path svg = mFolder / (job.name + ".svg");
    const std::filesystem::path png = mFolder / (job.name + ".png");
    WriteText(svg, job.document);
    // The renderer gets its arguments as they are, without a shell between.
    std::string program = mProgram;
    std::string output = png.string();
    std::string input = svg.string();
    std::string dashO = "-o";
    // posix_spawnp takes pointers to non-const characters, hence the local string copies, which
    // must outlive the call. The null pointer ends the list.
    std::array<char*, 5> argv{program.data(), dashO.data(), output.data(), input.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, mProgram.c_str(), nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        // posix_spawnp returns the error number itself, so errno is not consulted here.
        throw std::runtime_error("cannot run " + mProgram + ": " + std::strerror(spawned));
    }
    int status = 0;
    // A signal can interrupt the wait with EINTR while the child still runs; waiting again avoids
    // reading an unfinished PNG and leaving the child unreaped.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("cannot wait for " + mProgram + ": " + std::strerror(errno));
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(mProgram + " failed on " + job.name);
    }
    Bytes image = ReadBytes(png);
    // Reached on success alone; after a failure the files stay until the destructor removes the
    // folder.
    std::filesystem::remove(svg);
    std::filesystem::remove(png);
    return image;
}

std::vector<Bytes> CRenderer::Render(const std::vector<CRenderJob>& jobs) const {
    std::vector<Bytes> images(jobs.size());
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&] {
        // The atomic counter gives each index to one worker, so images[i] has a single writer and
        // needs no lock, and results keep the job order however the workers finish.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            try {
                images[i] = RenderOne(jobs[i]);
            } catch (...) {
                // An exception leaving a thread's function would end the process, so it is stored
                // instead. Later failures are dropped.
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
                next = jobs.size(); // the others stop after their current image
            }
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, which becomes 1 here; 16
    // becomes 8.
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1U, kMostRenderersAtOnce);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < count; ++i) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Once all workers are joined, failure can be read without the lock.
    if (failure) {
        std::rethrow_exception(failure);
    }
    return images;
}

} // namespace kirva::pointergen
