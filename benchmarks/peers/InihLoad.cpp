// The peer a C developer would pick for a settings file: inih, as Debian
// ships it (libinih-dev), with a handler that stores each key, lower-cased, and
// its value in a hash table. It decodes nothing: keys and values stay bytes.
//
// Debian builds inih with its limits as variables that a program may set.
// Left as they are, a line longer than 200 bytes would be cut, and its rest
// read as further lines; here the line buffer is on the heap and grows up to
// the length of the whole file, so every line is read whole, as the settings
// reader reads it. The features that the settings format does not have are
// turned off, so that the peer does no work for them: continuation lines
// (a line starting with a space would continue the value before) and inline
// comments. Start-of-line comments (; and #) stay, as no generated key starts
// with either.

#include <ini.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <span>
#include <string>
#include <unordered_map>

#include "benchmarks/common/MBenchCli.h"

namespace {

using Table = std::unordered_map<std::string, std::string>;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int StoreEntry(void* user, const char* /*section*/, const char* name, const char* value) {
    auto& table = *static_cast<Table*>(user);
    table.insert_or_assign(Lower(name), value);
    return 1;
}

std::span<const std::byte> Bytes(const std::string& text) { return std::as_bytes(std::span(text)); }

} // namespace

int main(int argc, char** argv) {
    const kirva::bench::LoadArgs args = kirva::bench::ParseLoadArgs(argc, argv);

    struct stat info = {};
    if (::stat(args.file.c_str(), &info) != 0) {
        std::fprintf(stderr, "cannot stat %s\n", args.file.c_str());
        return 1;
    }
    // Room for the longest line there can be, and its CR, LF and NUL.
    ini_max_line = static_cast<int>(std::min<long long>(static_cast<long long>(info.st_size) + 3, INT_MAX));
    ini_use_stack = false;
    ini_allow_realloc = true;
    ini_allow_multiline = false;
    ini_allow_inline_comments = false;

    FILE* file = std::fopen(args.file.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", args.file.c_str());
        return 1;
    }
    Table table;
    const int result = ini_parse_file(file, &StoreEntry, &table);
    std::fclose(file);
    if (result != 0) {
        std::fprintf(stderr, "inih reported %d for %s\n", result, args.file.c_str());
        return 1;
    }

    const auto lookUp = [&table](const std::string& key) -> std::string {
        const auto found = table.find(Lower(key));
        return found == table.end() ? std::string() : found->second;
    };
    if (args.probe) {
        std::printf("probe %s %zu\n", args.probe->c_str(), lookUp(*args.probe).size());
    }
    if (args.keysFile) {
        kirva::bench::CValueChecksum checksum;
        for (const std::string& key : kirva::bench::ReadKeys(*args.keysFile)) {
            checksum.Add(Bytes(lookUp(key)));
        }
        kirva::bench::PrintCheck(checksum);
    }
    return 0;
}
