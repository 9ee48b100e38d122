// Loads one settings file through CINIFile and the POSIX host, as the program
// loads its own at start-up, so that the whole process (start, read, decode,
// parse, table, exit) can be timed against other programs on the same file.
// The command line and the output are described in MBenchCli.h; keys and
// values are UTF-16, and the checksum runs over the values' UTF-16LE bytes.
//
// Every run also prints, first,
//   kept <bytes>
// the heap that the loaded settings hold once the load has returned: what the
// window keeps for as long as it is open. It is the heap in use (glibc's
// mallinfo2: the allocated chunks, uordblks, and the blocks mapped on their
// own, hblkhd) with the object alive after the load, less the same figure just
// before the object was made.

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>

#include "benchmarks/common/MBenchCli.h"
#include "benchmarks/loader/CPosixHost.h"
#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"

namespace {

std::span<const std::byte> Utf16Bytes(const std::u16string& text) { return std::as_bytes(std::span(text)); }

std::size_t HeapInUse() {
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

} // namespace

int main(int argc, char** argv) {
    const kirva::bench::LoadArgs args = kirva::bench::ParseLoadArgs(argc, argv);
    kirva::bench::CPosixHost host;
    const std::u16string path = kirva::testing::Utf16(args.file);
    const std::size_t heapBefore = HeapInUse();
    kirva::CINIFile settings(host);
    if (!settings.ReadINIFile(path)) {
        std::fprintf(stderr, "the load of %s failed\n", args.file.c_str());
        return 1;
    }
    // Signed: a load that gave back more than it kept would show, not wrap.
    std::printf("kept %lld\n", static_cast<long long>(HeapInUse()) - static_cast<long long>(heapBefore));
    if (args.probe) {
        std::printf("probe %s %zu\n", args.probe->c_str(), settings.Value(kirva::testing::Utf16(*args.probe)).size());
    }
    if (args.keysFile) {
        kirva::bench::CValueChecksum checksum;
        for (const std::string& key : kirva::bench::ReadKeys(*args.keysFile)) {
            checksum.Add(Utf16Bytes(settings.Value(kirva::testing::Utf16(key))));
        }
        kirva::bench::PrintCheck(checksum);
    }
    return 0;
}
