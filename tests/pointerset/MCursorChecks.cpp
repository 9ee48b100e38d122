#include "MCursorChecks.h"

#include "tests/fake/CFakeHost.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace kirva::testing {
namespace {

constexpr std::uint8_t kSolid = 128; // alpha from which a pixel counts as part of the drawing

struct Box {
    int left, top, right, bottom; // inclusive
};

Box SolidBox(const CursorImage& image) {
    Box box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.Alpha(x, y) >= kSolid) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
        }
    }
    return box;
}

// How far the outline and its soft edge may reach past a tip, in pixels.
int TipSlack(const CursorImage& image) { return static_cast<int>(std::ceil(1.6 * image.width / 32.0)); }

// The middle of the run of solid pixels in row y that contains x, doubled to
// stay in whole numbers.
int DoubledRunMiddle(const CursorImage& image, int x, int y) {
    int left = x;
    int right = x;
    while (left > 0 && image.Alpha(left - 1, y) >= kSolid) {
        --left;
    }
    while (right + 1 < image.width && image.Alpha(right + 1, y) >= kSolid) {
        ++right;
    }
    return left + right;
}

} // namespace

HotspotRule HotspotRuleOf(std::u16string_view role) {
    static const std::map<std::u16string_view, HotspotRule> kRules{
        {u"AppStarting", {HotspotPlace::ArrowTip, true}},
        {u"Arrow", {HotspotPlace::ArrowTip, true}},
        {u"Crosshair", {HotspotPlace::Centre, true}},
        {u"Hand", {HotspotPlace::Fingertip, true}},
        {u"Help", {HotspotPlace::ArrowTip, true}},
        {u"IBeam", {HotspotPlace::Centre, true}},
        {u"No", {HotspotPlace::Centre, true}},
        {u"NWPen", {HotspotPlace::PenTip, true}},
        {u"SizeAll", {HotspotPlace::Centre, true}},
        {u"SizeNESW", {HotspotPlace::Centre, true}},
        {u"SizeNS", {HotspotPlace::Centre, true}},
        {u"SizeNWSE", {HotspotPlace::Centre, true}},
        {u"SizeWE", {HotspotPlace::Centre, true}},
        {u"UpArrow", {HotspotPlace::TopCentre, true}},
        {u"Wait", {HotspotPlace::Centre, false}},
    };
    return kRules.at(role);
}

std::vector<int> SizesOf(const std::vector<CursorImage>& images) {
    std::vector<int> sizes;
    for (const CursorImage& image : images) {
        EXPECT_EQ(image.width, image.height);
        sizes.push_back(image.width);
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

void ExpectWellFormedImage(const CursorImage& image) {
    EXPECT_EQ(image.bitCount, 32);
    // A PNG image keeps a large file small; the smaller sizes stay DIBs, the
    // form that every reader of pointer files knows.
    EXPECT_EQ(image.isPng, image.width > kLargestDibSize)
        << image.width << " px stored as " << (image.isPng ? "PNG" : "DIB");
    EXPECT_TRUE(image.hotspotX >= 0 && image.hotspotX < image.width && image.hotspotY >= 0 &&
                image.hotspotY < image.height)
        << "hotspot (" << image.hotspotX << "," << image.hotspotY << ") outside " << image.width << "x" << image.height;
    int clear = 0;
    int soft = 0;
    int solid = 0;
    int maskFaults = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t alpha = image.Alpha(x, y);
            clear += alpha == 0 ? 1 : 0;
            solid += alpha == 255 ? 1 : 0;
            soft += alpha > 0 && alpha < 255 ? 1 : 0;
            // Without alpha the mask alone decides: it must let the screen
            // through where nothing is drawn and hide it under the drawing.
            maskFaults +=
                !image.isPng && ((alpha == 0 && !image.MaskSet(x, y)) || (alpha == 255 && image.MaskSet(x, y))) ? 1 : 0;
        }
    }
    EXPECT_GT(clear, 0) << "no transparent pixel";
    EXPECT_GT(solid, 0) << "no opaque pixel";
    EXPECT_GT(soft, 0) << "no anti-aliased edge";
    EXPECT_EQ(maskFaults, 0) << "AND mask disagrees with alpha";
}

void ExpectHotspotAt(const CursorImage& image, HotspotRule rule) {
    const Box box = SolidBox(image);
    ASSERT_GE(box.right, box.left) << "nothing drawn";
    const int x = image.hotspotX;
    const int y = image.hotspotY;
    const int slack = TipSlack(image);
    const auto near = [slack](int distance) { return distance >= 0 && distance <= slack; };
    SCOPED_TRACE(::testing::Message() << "hotspot (" << x << "," << y << "), drawing from (" << box.left << ","
                                      << box.top << ") to (" << box.right << "," << box.bottom << ")");
    switch (rule.place) {
    case HotspotPlace::ArrowTip: EXPECT_TRUE(near(x - box.left) && near(y - box.top)); break;
    case HotspotPlace::TopCentre:
        EXPECT_LE(std::abs(2 * x - (box.left + box.right)), 2);
        EXPECT_TRUE(near(y - box.top));
        break;
    case HotspotPlace::Fingertip:
        EXPECT_TRUE(near(y - box.top));
        // Centred on the finger, measured just below the tip's round end.
        ASSERT_GE(image.Alpha(x, box.top + slack), kSolid) << "hotspot is not above the raised finger";
        EXPECT_LE(std::abs(2 * x - DoubledRunMiddle(image, x, box.top + slack)), 2);
        break;
    case HotspotPlace::PenTip: EXPECT_TRUE(near(x - box.left) && near(box.bottom - y)); break;
    case HotspotPlace::Centre:
        EXPECT_LE(std::abs(2 * x - (box.left + box.right)), 2);
        EXPECT_LE(std::abs(2 * y - (box.top + box.bottom)), 2);
        break;
    }
    if (rule.drawnAtHotspot) {
        EXPECT_GE(image.Alpha(x, y), kSolid) << "nothing drawn at the hotspot";
    }
}

} // namespace kirva::testing
