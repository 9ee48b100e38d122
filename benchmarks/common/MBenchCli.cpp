/*
 * Turns the command line into LoadArgs, reads the key file and folds looked-up values into a
 * CRC-32 computed by zlib. Bad arguments end the process with status 2 and a key file that does
 * not open ends it with status 1, so neither case returns to the caller.
 */
#include "benchmarks/common/MBenchCli.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string_view>

namespace kirva::bench {

namespace {

[[noreturn]] void Usage(const char* program) {
    std::fprintf(stderr, "usage: %s FILE [--probe KEY] [--keys KEYFILE]\n", program);
    std::exit(2);
}

} // namespace

LoadArgs ParseLoadArgs(int argc, char** argv) {
    LoadArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option in last place has no value and fails this test; its dashes fail the next one
        // as well, so it ends in Usage, as a second FILE does.
        if ((arg == "--probe" || arg == "--keys") && i + 1 < argc) {
            (arg == "--probe" ? args.probe : args.keysFile) = argv[++i];
        } else if (!arg.starts_with("--") && args.file.empty()) {
            args.file = arg;
        } else {
            Usage(argv[0]);
        }
    }
    if (args.file.empty()) {
        Usage(argv[0]);
    }
    return args;
}

std::vector<std::string> ReadKeys(const std::string& keysFile) {
    std::ifstream in(keysFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot open the key file %s\n", keysFile.c_str());
        std::exit(1);
    }
    std::vector<std::string> keys;
    // The stream is binary and lines split at LF alone, so a CR before it would stay part of the
    // key.
    for (std::string line; std::getline(in, line);) {
        keys.push_back(std::move(line));
    }
    return keys;
}

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::byte> bytes) {
    // zlib takes the length as a uInt: feed large spans in pieces.
    constexpr std::size_t kPiece = std::numeric_limits<uInt>::max();
    uLong result = crc;
    while (!bytes.empty()) {
        const std::size_t size = std::min(bytes.size(), kPiece);
        result = ::crc32(result, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(size));
        bytes = bytes.subspan(size);
    }
    return static_cast<std::uint32_t>(result);
}

void CValueChecksum::Add(std::span<const std::byte> value) {
    static constexpr std::byte kSeparator[] = {std::byte{0xFF}};
    // Without the separator, "ab" then "c" would sum the same as "a" then "bc". An empty value
    // still adds its separator, though it is not counted below.
    mCrc = Crc32(Crc32(mCrc, value), kSeparator);
    if (!value.empty()) {
        ++mNonEmpty;
    }
}

void PrintCheck(const CValueChecksum& checksum) {
    std::printf("entries %zu crc %08x\n", checksum.NonEmpty(), static_cast<unsigned>(checksum.Crc()));
}

} // namespace kirva::bench
