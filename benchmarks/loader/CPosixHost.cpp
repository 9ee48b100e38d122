/*
 * Serves the host interface's file access and code page 932 decoding with POSIX calls, so that
 * settings can be loaded without Windows. Paths are converted from UTF-16 to UTF-8 for each call,
 * and a failing open, read or stat becomes a CAppError carrying errno, except in FileExists, which
 * answers false. The remaining services only write a line to the standard error stream and fail:
 * those that return text or a message box answer throw, while the registry and system parameter
 * calls report failure through their return value.
 */
#include "benchmarks/loader/CPosixHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/CAppError.h"
#include "tests/fake/CFakeHost.h"
#include "tests/fake/MCodePage.h"

namespace kirva::bench {

namespace {

// What Windows answers for a function it does not provide.
constexpr std::int32_t kErrorCallNotImplemented = 120;

// The error comes in as an argument, read from errno at the call, because the string work here may
// change errno. A missing file opened for reading gives code 2 and a text that starts with "open:
// ".
[[noreturn]] void ThrowErrno(int error, std::u16string_view what) {
    std::u16string description(what);
    description += u": ";
    description += testing::Utf16(std::strerror(error));
    throw CAppError(error, std::move(description));
}

[[noreturn]] void ThrowNotProvided(const char* service) {
    std::fprintf(stderr, "CPosixHost: %s is not provided by this host\n", service);
    throw CAppError(kErrorCallNotImplemented, testing::Utf16(service) + u" is not provided by this host");
}

// For services whose callers check a returned code: nothing is thrown, so the caller's own error
// path runs.
std::int32_t NotProvidedCode(const char* service) {
    std::fprintf(stderr, "CPosixHost: %s is not provided by this host\n", service);
    return kErrorCallNotImplemented;
}

struct stat StatOrThrow(std::u16string_view path) {
    struct stat info = {};
    if (::stat(testing::Utf8(path).c_str(), &info) != 0) {
        ThrowErrno(errno, u"stat");
    }
    return info;
}

// Closes its descriptor when destroyed.
class CPosixFile : public CHostFile {
public:
    // Takes ownership of an open descriptor; the caller must not close it as well.
    explicit CPosixFile(int descriptor) noexcept : mDescriptor(descriptor) {}
    ~CPosixFile() override { ::close(mDescriptor); }

    std::size_t Read(std::span<std::byte> buffer) override {
        std::size_t done = 0;
        // One read may deliver fewer bytes than asked for, so the loop goes on until the buffer is
        // full or the file ends. A count below the buffer's size therefore means the end of the
        // file.
        while (done < buffer.size()) {
            const ssize_t got = ::read(mDescriptor, buffer.data() + done, buffer.size() - done);
            if (got < 0) {
                if (errno == EINTR) {
                    // A signal interrupted the call before it delivered any data, so the same
                    // request is made again.
                    continue;
                }
                ThrowErrno(errno, u"read");
            }
            if (got == 0) {
                break; // the end of the file
            }
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    int mDescriptor;
};

} // namespace

std::u16string CPosixHost::AppDirectory() { ThrowNotProvided("AppDirectory"); }
std::u16string CPosixHost::ExeBaseName() { ThrowNotProvided("ExeBaseName"); }
std::u16string CPosixHost::AppTitle() { ThrowNotProvided("AppTitle"); }

std::int32_t CPosixHost::ShowMessageBox(std::u16string_view /*text*/, std::uint32_t /*style*/,
                                        std::u16string_view /*caption*/) {
    ThrowNotProvided("ShowMessageBox");
}

bool CPosixHost::FileExists(std::u16string_view path) {
    struct stat info = {};
    // A folder, or a path that stat cannot examine, counts as no file.
    return ::stat(testing::Utf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<CHostFile> CPosixHost::OpenFileForRead(std::u16string_view path) {
    const int descriptor = ::open(testing::Utf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        ThrowErrno(errno, u"open");
    }
    return std::make_unique<CPosixFile>(descriptor);
}

std::int32_t CPosixHost::FileLength(std::u16string_view path) {
    const struct stat info = StatOrThrow(path);
    // Windows' GetFileSize without its high part cannot report more either.
    if (info.st_size > std::numeric_limits<std::int32_t>::max()) {
        throw CAppError(EFBIG, u"the file is too large");
    }
    // The check above keeps this cast in range: 2147483647 bytes still pass, one more throws.
    return static_cast<std::int32_t>(info.st_size);
}

HostFileTime CPosixHost::FileModificationTime(std::u16string_view path) {
    const struct stat info = StatOrThrow(path);
    // Seconds and nanoseconds since the Unix epoch become one count of nanoseconds: 2 s and 5 ns
    // give 2000000005.
    return static_cast<HostFileTime>(info.st_mtim.tv_sec) * 1000000000U +
           static_cast<HostFileTime>(info.st_mtim.tv_nsec);
}

std::size_t CPosixHost::DecodeAnsi(std::span<const std::byte> bytes, std::span<char16_t> text) {
    // The decoder below gets a bare pointer and cannot see where the room ends, so it is checked
    // here. One unit per byte is enough, since a character of code page 932 takes one or two bytes
    // and becomes one UTF-16 unit.
    if (text.size() < bytes.size()) {
        throw CAppError(EINVAL, u"less room to decode into than there are bytes");
    }
    return testing::DecodeCp932(bytes, text.data());
}

std::int32_t CPosixHost::CreateRegistryKey(HostKey /*key*/, std::u16string_view /*subKey*/, std::uint32_t /*reserved*/,
                                           std::u16string_view /*keyClass*/, std::uint32_t /*options*/,
                                           std::uint32_t /*samDesired*/, const HostSecurityAttributes& /*security*/,
                                           HostKey& result, std::uint32_t& /*disposition*/) {
    // Cleared so that the caller is not left with an old key value after the failure.
    result = 0;
    return NotProvidedCode("CreateRegistryKey");
}

std::int32_t CPosixHost::SetRegistryValue(HostKey /*key*/, std::u16string_view /*valueName*/,
                                          std::uint32_t /*reserved*/, std::uint32_t /*type*/,
                                          std::span<const std::byte> /*data*/) {
    return NotProvidedCode("SetRegistryValue");
}

std::int32_t CPosixHost::CloseRegistryKey(HostKey /*key*/) { return NotProvidedCode("CloseRegistryKey"); }

std::int32_t CPosixHost::SetSystemParameter(std::uint32_t /*action*/, std::uint32_t /*uiParam*/,
                                            std::uint32_t* /*pvParam*/, std::uint32_t /*winIni*/) {
    // SystemParametersInfo reports failure as 0.
    NotProvidedCode("SetSystemParameter");
    return 0;
}

} // namespace kirva::bench
