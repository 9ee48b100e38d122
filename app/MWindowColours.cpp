/*
 * Turns colour channels into linear light, weights them into one luminance per colour, and lets
 * the ratio of two luminances decide whether a High Contrast band takes the highlight pair.
 */
#include "app/MWindowColours.h"

#include <algorithm>
#include <cmath>

namespace kirva {

namespace {

double LinearChannel(std::uint8_t value) {
    const double channel = value / 255.0;
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(Rgb colour) {
    return 0.2126 * LinearChannel(colour.red) + 0.7152 * LinearChannel(colour.green) +
           0.0722 * LinearChannel(colour.blue);
}

} // namespace

double ContrastRatio(Rgb first, Rgb second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    // Either argument order gives the same ratio, and the 0.05 keeps the divisor above zero: white
    // and black give 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

WindowColours ChooseWindowColours(bool highContrast, const SystemColours& system) {
    if (!highContrast) {
        return kFixedColours;
    }
    if (ContrastRatio(system.highlight, system.highlightText) >= kBandMinimumContrast) {
        return {system.window, system.highlight, system.highlightText};
    }
    return {system.window, system.window, system.windowText};
}

} // namespace kirva
