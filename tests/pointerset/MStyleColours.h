#pragma once

// The colours of the pointer set as its style sheet, assets/pointers/style.css,
// sets them: each selector with the colour that its `color:` declaration
// gives, such as ".green" with #00b900.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kirva::testing {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    auto operator<=>(const Colour&) const = default;
};

// The `color:` of every selector in a style sheet. Throws std::runtime_error
// for a colour that is not written as #rrggbb.
std::map<std::string, Colour> StyleColours(std::string_view css);

// The style sheet of the shipped set.
std::map<std::string, Colour> ShippedStyleColours();

// The distinct colours of the set, in order.
std::vector<Colour> Palette(const std::map<std::string, Colour>& colours);

// The largest difference of one channel between a pixel (blue, green, red)
// and a colour.
int ChannelDistance(const std::uint8_t* bgr, Colour colour);

} // namespace kirva::testing
