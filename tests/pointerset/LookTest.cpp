// The set keeps its look: the first frame of every pointer, as rendered now,
// against the committed reference of the look users have (32 and 256 px).
// After a deliberate change of a drawing, scripts/update-pointer-reference.sh
// saves the new look as the reference.

#include "MGeneratedSet.h"
#include "MPointerFileReader.h"
#include "tests/fake/CFakeHost.h"

#include <gtest/gtest.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace kirva::testing {
namespace {

constexpr std::array<int, 2> kReferenceSizes{32, 256};
// What a user would not notice: coverage off by more than a quarter on at
// most 2 % of the pixels, and the colour of pixels opaque in both images off
// by at most 8 per channel on average.
constexpr double kMostPixelsOffInCoverage = 0.02;
constexpr int kCoverageStep = 64; // a quarter of full alpha, 255 / 4 rounded up
constexpr double kMostColourOffOnAverage = 8.0;

using RoleSize = std::pair<std::string, int>;

// "<role> <size> <x> <y>" or "<file> <size> <x> <y> <role>" lines, by role and size.
std::map<RoleSize, std::pair<int, int>> ReadHotspots(const std::filesystem::path& path, bool roleLast) {
    std::ifstream in(path);
    std::map<RoleSize, std::pair<int, int>> hotspots;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        std::string role;
        int size = 0;
        int x = 0;
        int y = 0;
        fields >> first >> size >> x >> y;
        if (roleLast) {
            fields >> role;
        } else {
            role = first;
        }
        hotspots[{role, size}] = {x, y};
    }
    return hotspots;
}

struct LookDifference {
    double pixelsOffInCoverage = 0.0;  // the share of all pixels
    std::array<double, 3> colourOff{}; // mean difference per channel (blue, green, red)
};

LookDifference Compare(const CursorImage& reference, const FileBytes& bgra) {
    LookDifference difference;
    std::size_t offInCoverage = 0;
    std::size_t opaqueInBoth = 0;
    std::array<long, 3> colourSums{};
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
        const int alpha = reference.bgra[i + 3];
        const int newAlpha = bgra[i + 3];
        offInCoverage += std::abs(alpha - newAlpha) >= kCoverageStep ? 1U : 0U;
        if (alpha == 255 && newAlpha == 255) {
            ++opaqueInBoth;
            for (std::size_t c = 0; c < 3; ++c) {
                colourSums[c] += std::abs(reference.bgra[i + c] - bgra[i + c]);
            }
        }
    }
    difference.pixelsOffInCoverage = static_cast<double>(offInCoverage) / static_cast<double>(bgra.size() / 4U);
    for (std::size_t c = 0; c < 3; ++c) {
        difference.colourOff[c] = opaqueInBoth > 0
                                      ? static_cast<double>(colourSums[c]) / static_cast<double>(opaqueInBoth)
                                      : 0.0;
    }
    return difference;
}

TEST(Look, EveryPointerKeepsItsHotspotCoverageAndColours) {
    const std::filesystem::path committed = KIRVA_LOOK_REFERENCE;
    const auto referenceHotspots = ReadHotspots(committed / "hotspots.txt", false);
    const auto hotspots = ReadHotspots(GeneratedPointerSet().hotspots, true);
    ASSERT_EQ(referenceHotspots.size(), RoleFiles().size() * kReferenceSizes.size())
        << "the reference lacks pointers or sizes";
    for (const auto& [role, path] : RoleFiles()) {
        for (int size : kReferenceSizes) {
            const std::string name = Utf8(role) + "." + std::to_string(size);
            SCOPED_TRACE(name);
            const RoleSize key{Utf8(role), size};
            ASSERT_TRUE(referenceHotspots.contains(key));
            ASSERT_TRUE(hotspots.contains(key));
            EXPECT_EQ(hotspots.at(key), referenceHotspots.at(key)) << "the hotspot moved";

            CursorImage reference;
            ASSERT_NO_THROW(reference = ReadPng(ReadFileBytes(committed / (name + ".png"))));
            const FileBytes rendered = ReadFileBytes(GeneratedPointerSet().reference / (name + ".bgra"));
            ASSERT_EQ(reference.width, size);
            ASSERT_EQ(reference.height, size);
            ASSERT_EQ(rendered.size(), reference.bgra.size());
            const LookDifference difference = Compare(reference, rendered);
            // The figures, for a look at how close the set stays.
            std::printf("%-12s %3d px: %5.2f %% of the pixels off in coverage; colour off by %.2f %.2f %.2f (b g r)\n",
                        Utf8(role).c_str(), size, difference.pixelsOffInCoverage * 100.0, difference.colourOff[0],
                        difference.colourOff[1], difference.colourOff[2]);
            EXPECT_LE(difference.pixelsOffInCoverage, kMostPixelsOffInCoverage);
            for (double off : difference.colourOff) {
                EXPECT_LE(off, kMostColourOffOnAverage);
            }
        }
    }
}

} // namespace
} // namespace kirva::testing
