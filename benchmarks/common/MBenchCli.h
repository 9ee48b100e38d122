#pragma once

// The command line and the check that the side-by-side load programs share.
//
//   program FILE [--probe KEY] [--keys KEYFILE]
//
// A timed run loads FILE and ends. With --probe, the run looks up the one key
// KEY after the load, printing
//   probe <key> <length of its value>
// With --keys, the run also looks up every key listed in KEYFILE (one a line,
// as the generator writes them) and prints
//   entries <keys found with a non-empty value> crc <crc32 of the values>
// which the comparison script checks against the generator's figures before
// it times anything, so that every program is seen to load the same entries.
// The look-ups of a check are not part of a timed run. The settings loader
// prints one more line, before these, in every run: what the loaded settings
// keep (benchmarks/loader/LoadSettings.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kirva::bench {

struct LoadArgs {
    std::string file;
    std::optional<std::string> probe;
    std::optional<std::string> keysFile;
};

// Exits with a usage message on a command line it cannot read.
LoadArgs ParseLoadArgs(int argc, char** argv);

// The keys of a key file, in its order.
std::vector<std::string> ReadKeys(const std::string& keysFile);

// Folds the value of one key into a running checksum: its bytes, then a
// separator, so that moving text from one value to the next shows.
class CValueChecksum {
public:
    void Add(std::span<const std::byte> value);
    std::uint32_t Crc() const noexcept { return mCrc; }
    std::size_t NonEmpty() const noexcept { return mNonEmpty; }

private:
    std::uint32_t mCrc = 0;
    std::size_t mNonEmpty = 0;
};

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::byte> bytes);

void PrintCheck(const CValueChecksum& checksum);

} // namespace kirva::bench
