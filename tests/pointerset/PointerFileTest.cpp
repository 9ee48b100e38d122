// Every generated pointer file parses back into what the set promises.

#include "MCursorChecks.h"
#include "MGeneratedSet.h"
#include "MPointerFileReader.h"
#include "MStyleColours.h"
#include "tests/fake/CFakeHost.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

namespace kirva::testing {
namespace {

constexpr std::uint32_t kAniFlagIcon = 0x1;

constexpr int kMostOffColour = 8; // per channel

// An opaque pixel of a colour of the style sheet.
bool IsOpaque(const std::uint8_t* bgra, const char* selector) {
    static const auto colours = ShippedStyleColours();
    return bgra[3] == 255 && ChannelDistance(bgra, colours.at(selector)) <= kMostOffColour;
}

// The family look, judged on the largest image: the dark outline and the
// accent green, as style.css sets them, are both there.
void ExpectKirvaColours(const CursorImage& image) {
    bool green = false;
    bool dark = false;
    for (std::size_t i = 0; i < image.bgra.size(); i += 4) {
        green = green || IsOpaque(&image.bgra[i], ".green");
        dark = dark || IsOpaque(&image.bgra[i], ".outline");
    }
    EXPECT_TRUE(green) << "no accent green";
    EXPECT_TRUE(dark) << "no dark outline";
}

void ExpectPointerImages(const std::vector<CursorImage>& images, HotspotRule rule) {
    EXPECT_EQ(SizesOf(images), kPromisedSizes);
    for (const CursorImage& image : images) {
        SCOPED_TRACE(::testing::Message() << image.width << " px");
        ExpectWellFormedImage(image);
        ExpectHotspotAt(image, rule);
    }
    ExpectKirvaColours(*std::max_element(images.begin(), images.end(),
                                         [](const auto& a, const auto& b) { return a.width < b.width; }));
}

// How much two frames differ: the sum of all channel differences.
long FrameDistance(const CursorImage& a, const CursorImage& b) {
    long distance = 0;
    for (std::size_t i = 0; i < a.bgra.size(); ++i) {
        distance += std::abs(a.bgra[i] - b.bgra[i]);
    }
    return distance;
}

const CursorImage& ImageOfSize(const std::vector<CursorImage>& images, int size) {
    return *std::find_if(images.begin(), images.end(), [size](const CursorImage& i) { return i.width == size; });
}

TEST(PointerFiles, StillPointersAreCursorsWithEverySizeAndTheirHotspotInPlace) {
    for (const auto& [role, path] : RoleFiles()) {
        if (path.extension() != ".cur") {
            continue;
        }
        SCOPED_TRACE(Utf8(role));
        std::vector<CursorImage> images;
        ASSERT_NO_THROW(images = ReadCursor(ReadFileBytes(path)));
        ExpectPointerImages(images, HotspotRuleOf(role));
    }
}

TEST(PointerFiles, AnimatedPointersAreAconLoopsOfCompleteCursorFrames) {
    int animated = 0;
    for (const auto& [role, path] : RoleFiles()) {
        if (path.extension() != ".ani") {
            continue;
        }
        ++animated;
        SCOPED_TRACE(Utf8(role));
        AnimatedCursor ani;
        ASSERT_NO_THROW(ani = ReadAnimatedCursor(ReadFileBytes(path)));
        EXPECT_EQ(ani.headerSize, 36U);
        EXPECT_NE(ani.flags & kAniFlagIcon, 0U) << "frames must be flagged as cursor data";
        EXPECT_EQ(ani.frameCount, ani.frames.size());
        EXPECT_GE(ani.frames.size(), 12U) << "too few frames for a smooth loop";
        if (ani.sequence) {
            EXPECT_EQ(ani.sequence->size(), ani.stepCount);
            EXPECT_TRUE(std::all_of(ani.sequence->begin(), ani.sequence->end(),
                                    [&](std::uint32_t frame) { return frame < ani.frameCount; }));
        } else {
            EXPECT_EQ(ani.stepCount, ani.frameCount) << "without a sequence every frame is one step";
        }
        const std::vector<std::uint32_t> rates = ani.rates ? *ani.rates
                                                           : std::vector<std::uint32_t>(ani.stepCount, ani.displayRate);
        EXPECT_EQ(rates.size(), ani.stepCount);
        // A frame shown for longer than a tenth of a second makes the motion stutter.
        EXPECT_TRUE(std::all_of(rates.begin(), rates.end(), [](std::uint32_t r) { return r >= 1 && r <= 6; }));

        std::vector<std::vector<CursorImage>> frames;
        for (std::size_t i = 0; i < ani.frames.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "frame " << i);
            // Wine steps from one frame chunk to the next without the RIFF pad
            // byte: an odd-length frame would cut the animation after frame 0.
            EXPECT_EQ(ani.frames[i].size() % 2U, 0U) << "odd-length frame chunk";
            std::vector<CursorImage> images;
            ASSERT_NO_THROW(images = ReadCursor(ani.frames[i]));
            ExpectPointerImages(images, HotspotRuleOf(role));
            frames.push_back(std::move(images));
        }
        // A smooth loop: every step, the last one back to the first included,
        // moves the drawing by about as much as any other.
        for (int size : kPromisedSizes) {
            SCOPED_TRACE(::testing::Message() << size << " px");
            std::vector<long> steps;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const CursorImage& from = ImageOfSize(frames[i], size);
                const CursorImage& to = ImageOfSize(frames[(i + 1) % frames.size()], size);
                EXPECT_EQ(from.hotspotX, to.hotspotX);
                EXPECT_EQ(from.hotspotY, to.hotspotY);
                steps.push_back(FrameDistance(from, to));
            }
            const auto [smallest, largest] = std::minmax_element(steps.begin(), steps.end());
            EXPECT_GT(*smallest, 0) << "two frames in a row are the same";
            EXPECT_LE(*largest, 2 * *smallest) << "the motion jumps somewhere in the loop";
        }
    }
    EXPECT_EQ(animated, 2);
}

} // namespace
} // namespace kirva::testing
