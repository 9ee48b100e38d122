// Loads one settings file through CINIFile and the POSIX host, as the program
// loads its own at start-up, so that the whole process (start, read, decode,
// parse, table, exit) can be timed against other programs on the same file.
// The command line and the output are described in MBenchCli.h; keys and
// values are UTF-16, and the checksum runs over the values' UTF-16LE bytes.

#include <cstdio>
#include <span>
#include <string>

#include "benchmarks/common/MBenchCli.h"
#include "benchmarks/loader/CPosixHost.h"
#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"

namespace {

std::span<const std::byte> Utf16Bytes(const std::u16string& text) { return std::as_bytes(std::span(text)); }

} // namespace

int main(int argc, char** argv) {
    const kirva::bench::LoadArgs args = kirva::bench::ParseLoadArgs(argc, argv);
    kirva::bench::CPosixHost host;
    kirva::CINIFile settings(host);
    if (!settings.ReadINIFile(kirva::testing::Utf16(args.file))) {
        std::fprintf(stderr, "the load of %s failed\n", args.file.c_str());
        return 1;
    }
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
