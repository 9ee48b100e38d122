// The floor of a settings load: read the file and decode it from code page 932
// with the same host and decoder as the loader, and nothing else. Prints the
// number of UTF-16 units decoded; with --check, also the crc32 of the text's
// UTF-16LE bytes.

#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmarks/common/MBenchCli.h"
#include "benchmarks/loader/CPosixHost.h"
#include "tests/fake/CFakeHost.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--check") != 0)) {
        std::fprintf(stderr, "usage: %s FILE [--check]\n", argv[0]);
        return 2;
    }
    const std::u16string path = kirva::testing::Utf16(argv[1]);
    kirva::bench::CPosixHost host;
    std::u16string text;
    try {
        std::vector<std::byte> bytes;
        {
            const auto file = host.OpenFileForRead(path);
            bytes.resize(static_cast<std::size_t>(host.FileLength(path)));
            if (file->Read(bytes) != bytes.size()) {
                throw std::runtime_error("the file ended before its length");
            }
        }
        text.resize(bytes.size());
        text.resize(host.DecodeAnsi(bytes, text));
    } catch (...) {
        std::fprintf(stderr, "reading %s failed\n", argv[1]);
        return 1;
    }
    std::printf("decoded %zu", text.size());
    if (argc == 3) {
        std::printf(" crc %08x", static_cast<unsigned>(kirva::bench::Crc32(0, std::as_bytes(std::span(text)))));
    }
    std::printf("\n");
    return 0;
}
