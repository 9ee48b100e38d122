// The set stays crisp at the sizes users see: of the pointer's own pixels in
// the first frame of each written file, few may be blends, colours far from
// every colour of the set. A straight edge half a pixel off the grid turns
// into a seam of blends; diagonals and curves blend by nature.

#include "MGeneratedSet.h"
#include "MPointerFileReader.h"
#include "MStyleColours.h"
#include "tests/fake/CFakeHost.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kirva::testing {
namespace {

constexpr std::uint8_t kOwnPixel = 230; // alpha from which a pixel is the pointer's own, not its edge or shadow
constexpr int kBlendDistance = 40;      // a blend is farther than this from every colour of the set
constexpr double kMargin = 1.0;         // percentage points above a role's figure that still pass

// The percentage of blends among the pointer's own pixels.
double BlendShare(const CursorImage& image, const std::vector<Colour>& palette) {
    int own = 0;
    int blends = 0;
    for (std::size_t i = 0; i < image.bgra.size(); i += 4) {
        if (image.bgra[i + 3] < kOwnPixel) {
            continue;
        }
        ++own;
        const bool near = std::any_of(palette.begin(), palette.end(), [&](Colour colour) {
            return ChannelDistance(&image.bgra[i], colour) <= kBlendDistance;
        });
        blends += near ? 0 : 1;
    }
    return own > 0 ? 100.0 * blends / own : 0.0;
}

TEST(Crispness, TheShareOfBlendsCountsColoursFarFromThePalette) {
    const std::vector<Colour> palette{{0x18, 0x1c, 0x18}, {0xff, 0xff, 0xff}};
    CursorImage image;
    image.width = 4;
    image.height = 1;
    // ink, white, a grey half way, and a faint pixel that is no part of the pointer
    image.bgra = {0x18, 0x1c, 0x18, 255, 0xff, 0xff, 0xff, 240, 0x8c, 0x8e, 0x8c, 255, 0x80, 0x80, 0x80, 100};
    EXPECT_NEAR(BlendShare(image, palette), 100.0 / 3.0, 1e-9);
    std::fill_n(image.bgra.begin() + 8, 3, 0xff - kBlendDistance); // just near enough to white
    EXPECT_DOUBLE_EQ(BlendShare(image, palette), 0.0);
}

TEST(Crispness, TheStyleSheetGivesTheColoursOfItsSelectors) {
    const auto colours = StyleColours(
        "/* .a { color: #010203; } */\n.ink, .outline { color: #181c18; stroke: #000000; }\n"
        ".white{color:#FFFFFF}\n.rim { fill: #ffffff; }\n");
    EXPECT_EQ(colours,
              (std::map<std::string, Colour>{
                  {".ink", {0x18, 0x1c, 0x18}}, {".outline", {0x18, 0x1c, 0x18}}, {".white", {255, 255, 255}}}));
    EXPECT_EQ(Palette(colours).size(), 2U);
    EXPECT_THROW((void)StyleColours(".a { color: green; }"), std::runtime_error);
}

struct RoleFigures {
    const char* role;
    std::map<int, double> percent; // by size in pixels
};

// Each role's share of blends as drawn now, per size. A change that blurs a
// pointer fails here; one that makes it crisper lowers its figures.
const RoleFigures kFigures[] = {
    {"AppStarting", {{32, 33.1}, {48, 25.9}, {64, 19.4}, {96, 14.6}, {128, 13.0}, {256, 9.9}}},
    {"Arrow", {{32, 25.3}, {48, 18.2}, {64, 11.8}, {96, 6.8}, {128, 5.9}, {256, 2.9}}},
    {"Crosshair", {{32, 2.6}, {48, 3.5}, {64, 1.2}, {96, 0.5}, {128, 0.3}, {256, 0.3}}},
    {"Hand", {{32, 6.1}, {48, 6.0}, {64, 3.9}, {96, 2.9}, {128, 2.0}, {256, 1.0}}},
    {"Help", {{32, 26.3}, {48, 17.7}, {64, 10.5}, {96, 6.6}, {128, 5.2}, {256, 2.6}}},
    {"IBeam", {{32, 4.5}, {48, 2.2}, {64, 1.1}, {96, 1.0}, {128, 0.5}, {256, 0.4}}},
    {"NWPen", {{32, 12.5}, {48, 9.2}, {64, 11.0}, {96, 4.5}, {128, 6.5}, {256, 3.3}}},
    {"No", {{32, 22.2}, {48, 13.8}, {64, 9.9}, {96, 6.5}, {128, 3.5}, {256, 2.3}}},
    {"SizeAll", {{32, 17.1}, {48, 14.2}, {64, 6.9}, {96, 4.8}, {128, 3.5}, {256, 1.6}}},
    {"SizeNESW", {{32, 17.6}, {48, 19.4}, {64, 11.8}, {96, 5.8}, {128, 5.8}, {256, 2.3}}},
    {"SizeNS", {{32, 6.0}, {48, 12.6}, {64, 8.3}, {96, 2.4}, {128, 4.6}, {256, 2.2}}},
    {"SizeNWSE", {{32, 17.6}, {48, 23.9}, {64, 11.8}, {96, 5.8}, {128, 5.8}, {256, 2.3}}},
    {"SizeWE", {{32, 6.0}, {48, 12.6}, {64, 8.3}, {96, 2.4}, {128, 4.6}, {256, 2.2}}},
    {"UpArrow", {{32, 8.4}, {48, 16.7}, {64, 4.8}, {96, 3.2}, {128, 2.5}, {256, 1.2}}},
    {"Wait", {{32, 47.7}, {48, 34.2}, {64, 30.2}, {96, 27.2}, {128, 24.7}, {256, 21.8}}},
};

// The goals at 32 px, the size most screens show: roles of straight edges
// are held lower than those of diagonals and curves.
const std::map<std::string, double> kMostAt32{
    {"IBeam", 8.0},   {"Hand", 8.0},    {"Crosshair", 12.0}, {"UpArrow", 12.0},
    {"SizeNS", 18.0}, {"SizeWE", 18.0}, {"SizeAll", 18.0},
};
constexpr double kMostMedianAt32 = 20.0;

std::vector<CursorImage> FirstFrame(const std::filesystem::path& path) {
    const FileBytes bytes = ReadFileBytes(path);
    if (path.extension() == ".ani") {
        return ReadCursor(ReadAnimatedCursor(bytes).frames.at(0));
    }
    return ReadCursor(bytes);
}

TEST(Crispness, EveryPointerKeepsItsShareOfBlendsAtEverySize) {
    const std::vector<Colour> palette = Palette(ShippedStyleColours());
    ASSERT_EQ(palette.size(), 3U) << "ink, white and green";
    const auto files = RoleFiles();
    ASSERT_EQ(files.size(), std::size(kFigures));
    std::vector<double> at32;
    for (const RoleFigures& figures : kFigures) {
        SCOPED_TRACE(figures.role);
        const auto file = std::find_if(files.begin(), files.end(),
                                       [&](const auto& entry) { return Utf8(entry.first) == figures.role; });
        ASSERT_NE(file, files.end());
        std::vector<CursorImage> images;
        ASSERT_NO_THROW(images = FirstFrame(file->second));
        ASSERT_EQ(images.size(), figures.percent.size());
        std::printf("%-12s", figures.role);
        for (const CursorImage& image : images) {
            const double share = BlendShare(image, palette);
            std::printf(" %4d px %5.1f %%", image.width, share);
            ASSERT_TRUE(figures.percent.contains(image.width)) << image.width << " px";
            EXPECT_LE(share, figures.percent.at(image.width) + kMargin) << image.width << " px is blurred";
            if (image.width == 32) {
                at32.push_back(share);
                if (kMostAt32.contains(figures.role)) {
                    EXPECT_LE(share, kMostAt32.at(figures.role)) << "at 32 px";
                }
            }
        }
        std::printf("\n");
    }
    ASSERT_EQ(at32.size(), std::size(kFigures));
    std::nth_element(at32.begin(), at32.begin() + static_cast<std::ptrdiff_t>(at32.size() / 2), at32.end());
    EXPECT_LE(at32[at32.size() / 2], kMostMedianAt32) << "the median of the roles at 32 px";
}

} // namespace
} // namespace kirva::testing
