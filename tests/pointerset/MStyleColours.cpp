#include "MStyleColours.h"

#include "MPointerFileReader.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace kirva::testing {
namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    throw std::runtime_error("not a hex digit in a colour");
}

Colour ParseColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        throw std::runtime_error("a colour not written as #rrggbb: " + std::string(text));
    }
    const auto channel = [&](std::size_t at) {
        return static_cast<std::uint8_t>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1]));
    };
    return {channel(1), channel(3), channel(5)};
}

} // namespace

std::map<std::string, Colour> StyleColours(std::string_view css) {
    std::string text(css);
    for (auto open = text.find("/*"); open != std::string::npos; open = text.find("/*", open)) {
        const auto close = text.find("*/", open + 2);
        text.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    std::map<std::string, Colour> colours;
    std::string_view rest(text);
    for (auto open = rest.find('{'); open != std::string_view::npos; open = rest.find('{')) {
        const auto close = rest.find('}', open);
        const std::string_view selectors = rest.substr(0, open);
        const std::string_view body = rest.substr(open + 1, close - open - 1);
        rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
        std::string_view declarations = body;
        while (!declarations.empty()) {
            const auto end = declarations.find(';');
            const std::string_view declaration = declarations.substr(0, end);
            declarations.remove_prefix(end == std::string_view::npos ? declarations.size() : end + 1);
            const auto colon = declaration.find(':');
            if (colon == std::string_view::npos || Trimmed(declaration.substr(0, colon)) != "color") {
                continue;
            }
            const Colour colour = ParseColour(Trimmed(declaration.substr(colon + 1)));
            std::string_view list = selectors;
            while (!list.empty()) {
                const auto comma = list.find(',');
                colours[std::string(Trimmed(list.substr(0, comma)))] = colour;
                list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
            }
        }
    }
    return colours;
}

std::map<std::string, Colour> ShippedStyleColours() {
    const FileBytes bytes = ReadFileBytes(std::filesystem::path(KIRVA_POINTER_SOURCES) / "style.css");
    return StyleColours(std::string(bytes.begin(), bytes.end()));
}

std::vector<Colour> Palette(const std::map<std::string, Colour>& colours) {
    std::set<Colour> distinct;
    for (const auto& [selector, colour] : colours) {
        distinct.insert(colour);
    }
    return {distinct.begin(), distinct.end()};
}

int ChannelDistance(const std::uint8_t* bgr, Colour colour) {
    return std::max({std::abs(bgr[0] - colour.blue), std::abs(bgr[1] - colour.green), std::abs(bgr[2] - colour.red)});
}

} // namespace kirva::testing
