#include "app/MWindowColours.h"

#include <gtest/gtest.h>

namespace kirva {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGreen{0, 185, 0};

// The system colours of the High Contrast themes of Windows 10 and 11.
constexpr SystemColours kHighContrastBlack{kBlack, kWhite, {26, 235, 255}, kBlack};
constexpr SystemColours kHighContrastWhite{kWhite, kBlack, {55, 0, 110}, kWhite};
// A theme of the user's own whose highlight pair is grey on grey.
constexpr SystemColours kDimHighlight{kBlack, {255, 255, 0}, {128, 128, 128}, kWhite};

TEST(WindowColours, WithoutHighContrastTheLookStaysWhateverTheSystemColours) {
    constexpr WindowColours fixed{kWhite, kGreen, kWhite};
    for (const SystemColours& system : {kHighContrastBlack, kHighContrastWhite, kDimHighlight}) {
        EXPECT_EQ(ChooseWindowColours(false, system), fixed);
    }
}

TEST(WindowColours, HighContrastPaintsWithTheThemesPairs) {
    const struct {
        const char* name;
        SystemColours system;
        WindowColours expected;
    } cases[] = {
        {"High Contrast Black: the band in the highlight pair", kHighContrastBlack, {kBlack, {26, 235, 255}, kBlack}},
        {"High Contrast White: the band in the highlight pair", kHighContrastWhite, {kWhite, {55, 0, 110}, kWhite}},
        {"a highlight pair below 4.5 : 1: the band in the window pair", kDimHighlight, {kBlack, kBlack, {255, 255, 0}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const WindowColours chosen = ChooseWindowColours(true, row.system);
        EXPECT_EQ(chosen, row.expected);
        EXPECT_GE(ContrastRatio(chosen.band, chosen.bandText), 4.5);
    }
}

TEST(WindowColours, ContrastRatioRunsFromOneToTwentyOne) {
    EXPECT_DOUBLE_EQ(ContrastRatio(kBlack, kWhite), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(kWhite, kBlack), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(kGreen, kGreen), 1.0);
    // The fixed band: white on green is below even the 3 : 1 of large text,
    // which is why High Contrast must replace it.
    EXPECT_NEAR(ContrastRatio(kWhite, kGreen), 2.64, 0.01);
    // Grey 128 with white: just below 4.5 : 1.
    EXPECT_NEAR(ContrastRatio({128, 128, 128}, kWhite), 3.95, 0.01);
}

} // namespace
} // namespace kirva
