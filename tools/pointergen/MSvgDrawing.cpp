#include "MSvgDrawing.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace kirva::pointergen {
namespace {

struct Attribute {
    std::string_view name;
    std::string_view value;
    std::size_t valueBegin = 0; // offset of the value in the document
};

struct StartTag {
    std::string_view name;
    std::size_t begin = 0; // offset of '<'
    std::size_t end = 0;   // offset just past '>'
    std::vector<Attribute> attributes;
    std::optional<std::size_t> parent; // index of the enclosing element's tag

    const Attribute* Find(std::string_view attributeName) const {
        for (const Attribute& attribute : attributes) {
            if (attribute.name == attributeName) {
                return &attribute;
            }
        }
        return nullptr;
    }
};

[[noreturn]] void Fail(const std::string& name, const std::string& what) {
    throw std::runtime_error(name + ": " + what);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsNameChar(char c) { return !IsSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\''; }

// The start tags of a document in order, with the attributes of each. Text,
// comments, CDATA sections, processing instructions and the document type
// are stepped over; entities are not expanded, so no value may need them.
std::vector<StartTag> ScanTags(std::string_view text, const std::string& name) {
    std::vector<StartTag> tags;
    std::vector<std::size_t> open;
    std::size_t at = 0;
    const auto skipPast = [&](std::string_view terminator, const char* what) {
        const std::size_t found = text.find(terminator, at);
        if (found == std::string_view::npos) {
            Fail(name, std::string("unterminated ") + what);
        }
        at = found + terminator.size();
    };
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            skipPast("-->", "comment");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>", "CDATA section");
        } else if (rest.starts_with("<?")) {
            if (rest.starts_with("<?xml-stylesheet")) {
                Fail(name, "a style sheet outside the document is not allowed");
            }
            skipPast("?>", "processing instruction");
        } else if (rest.starts_with("<!")) {
            const std::size_t close = text.find('>', at);
            if (close == std::string_view::npos || text.substr(at, close - at).find('[') != std::string_view::npos) {
                Fail(name, "a document type with declarations of its own is not allowed");
            }
            at = close + 1;
        } else if (rest.starts_with("</")) {
            if (open.empty()) {
                Fail(name, "an end tag without its start tag");
            }
            open.pop_back();
            skipPast(">", "end tag");
        } else {
            StartTag tag;
            tag.begin = at;
            if (!open.empty()) {
                tag.parent = open.back();
            }
            std::size_t i = at + 1;
            const std::size_t nameBegin = i;
            while (i < text.size() && IsNameChar(text[i])) {
                ++i;
            }
            tag.name = text.substr(nameBegin, i - nameBegin);
            bool selfClosing = false;
            for (;;) {
                while (i < text.size() && IsSpace(text[i])) {
                    ++i;
                }
                if (i >= text.size()) {
                    Fail(name, "unterminated tag <" + std::string(tag.name) + ">");
                }
                if (text[i] == '>') {
                    ++i;
                    break;
                }
                if (text.substr(i).starts_with("/>")) {
                    selfClosing = true;
                    i += 2;
                    break;
                }
                const std::size_t attributeBegin = i;
                while (i < text.size() && IsNameChar(text[i])) {
                    ++i;
                }
                Attribute attribute;
                attribute.name = text.substr(attributeBegin, i - attributeBegin);
                while (i < text.size() && IsSpace(text[i])) {
                    ++i;
                }
                if (attribute.name.empty() || i >= text.size() || text[i] != '=') {
                    Fail(name, "a malformed attribute in <" + std::string(tag.name) + ">");
                }
                ++i;
                while (i < text.size() && IsSpace(text[i])) {
                    ++i;
                }
                if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) {
                    Fail(name, "an unquoted attribute value in <" + std::string(tag.name) + ">");
                }
                const char quote = text[i++];
                const std::size_t close = text.find(quote, i);
                if (close == std::string_view::npos) {
                    Fail(name, "an unterminated attribute value in <" + std::string(tag.name) + ">");
                }
                attribute.valueBegin = i;
                attribute.value = text.substr(i, close - i);
                tag.attributes.push_back(attribute);
                i = close + 1;
            }
            tag.end = i;
            at = i;
            if (!selfClosing) {
                open.push_back(tags.size());
            }
            tags.push_back(std::move(tag));
        }
    }
    return tags;
}

// The numbers of a list such as "0 0 32 32" or "30 16,16", separated by
// spaces or commas. Nothing else may be in it.
std::optional<std::vector<double>> Numbers(std::string_view text) {
    std::vector<double> numbers;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && (IsSpace(text[i]) || text[i] == ',')) {
            ++i;
        }
        if (i == text.size()) {
            return numbers;
        }
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (error != std::errc() || !std::isfinite(value)) {
            return std::nullopt;
        }
        numbers.push_back(value);
        i = static_cast<std::size_t>(end - text.data());
    }
}

double OneNumber(const StartTag& tag, std::string_view attribute, const std::string& name) {
    const Attribute* found = tag.Find(attribute);
    const std::optional<std::vector<double>> numbers = found ? Numbers(found->value) : std::nullopt;
    if (!numbers || numbers->size() != 1) {
        Fail(name, "the " + std::string(tag.name) + " \"" + std::string(tag.Find("id")->value) + "\" needs a plain " +
                       std::string(attribute));
    }
    return numbers->front();
}

// A reference that the renderer would follow out of the document: a link, an
// image or a style sheet elsewhere. Only "#id" references are kept in.
bool LeavesTheDocument(std::string_view text) {
    for (std::size_t at = text.find("url("); at != std::string_view::npos; at = text.find("url(", at + 4)) {
        std::size_t i = at + 4;
        while (i < text.size() && (IsSpace(text[i]) || text[i] == '"' || text[i] == '\'')) {
            ++i;
        }
        if (i >= text.size() || text[i] != '#') {
            return true;
        }
    }
    return text.find("@import") != std::string_view::npos;
}

bool IsHref(std::string_view attribute) { return attribute == "href" || attribute.ends_with(":href"); }

// The shortest text of a number to nine decimals: the view's offsets come out
// as 0.0375, not 0.03750000000000009.
std::string Number(double value) {
    constexpr double kDecimals = 1e9;
    value = std::round(value * kDecimals) / kDecimals;
    if (value == 0.0) {
        value = 0.0; // no "-0"
    }
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) {
        throw std::runtime_error("cannot write a number");
    }
    return {buffer.data(), end};
}

} // namespace

CSvgDrawing::CSvgDrawing(std::string text, std::string name) : mText(std::move(text)), mName(std::move(name)) {
    const std::vector<StartTag> tags = ScanTags(mText, mName);
    if (tags.empty() || tags.front().name != "svg") {
        Fail(mName, "not an SVG document");
    }
    if (LeavesTheDocument(mText)) {
        Fail(mName, "a reference to something outside the document is not allowed");
    }
    const StartTag& root = tags.front();
    const Attribute* viewBox = root.Find("viewBox");
    if (viewBox == nullptr || Numbers(viewBox->value) != std::vector<double>{0.0, 0.0, kDesignGrid, kDesignGrid}) {
        Fail(mName, "the drawing must have the design grid viewBox=\"0 0 32 32\"");
    }
    mRootBegin = root.begin;
    mRootEnd = root.end;
    for (const Attribute& attribute : root.attributes) {
        if (attribute.name != "width" && attribute.name != "height" && attribute.name != "viewBox") {
            mRootAttributes += ' ';
            mRootAttributes += attribute.name;
            mRootAttributes += "=\"";
            mRootAttributes += attribute.value;
            mRootAttributes += '"';
        }
    }

    const StartTag* hotspot = nullptr;
    const StartTag* spinner = nullptr;
    for (const StartTag& tag : tags) {
        if (tag.name == "script") {
            Fail(mName, "a script is not allowed");
        }
        for (const Attribute& attribute : tag.attributes) {
            if (IsHref(attribute.name) && !attribute.value.starts_with('#')) {
                Fail(mName, "a reference to something outside the document is not allowed");
            }
            if (attribute.name.starts_with("on")) {
                Fail(mName, "an event handler is not allowed");
            }
        }
        const Attribute* id = tag.Find("id");
        if (id != nullptr && id->value == "hotspot") {
            hotspot = &tag;
        }
        if (id != nullptr && id->value == "spinner") {
            spinner = &tag;
        }
    }

    if (hotspot == nullptr || hotspot->name != "circle") {
        Fail(mName, "no circle with the id \"hotspot\" marks the click point");
    }
    // Its centre is read as written, so nothing around it may move it.
    for (std::optional<std::size_t> at = hotspot - tags.data(); at; at = tags[*at].parent) {
        if (tags[*at].Find("transform") != nullptr) {
            Fail(mName, "the hotspot circle and the groups around it must not be transformed");
        }
    }
    mHotspot = {OneNumber(*hotspot, "cx", mName), OneNumber(*hotspot, "cy", mName)};
    if (mHotspot.x < 0.0 || mHotspot.x >= kDesignGrid || mHotspot.y < 0.0 || mHotspot.y >= kDesignGrid) {
        Fail(mName, "the hotspot lies outside the design grid");
    }

    if (spinner != nullptr) {
        const Attribute* transform = spinner->Find("transform");
        const std::string_view value = transform != nullptr ? transform->value : std::string_view();
        const std::optional<std::vector<double>> numbers = value.starts_with("rotate(") && value.ends_with(')')
                                                               ? Numbers(value.substr(7, value.size() - 8))
                                                               : std::nullopt;
        if (!numbers || numbers->size() != 3) {
            Fail(mName, "the spinner must be turned by transform=\"rotate(angle cx cy)\"");
        }
        mSpinner = {transform->valueBegin, transform->value.size()};
        mSpinnerAngle = (*numbers)[0];
        mSpinnerCentre = {(*numbers)[1], (*numbers)[2]};
    }
}

CPixel CSvgDrawing::HotspotPixel(int size) const {
    const double scale = size / kDesignGrid;
    return {static_cast<int>(std::floor(mHotspot.x * scale)), static_cast<int>(std::floor(mHotspot.y * scale))};
}

std::string CSvgDrawing::RenderDocument(int size, double turn, std::string_view style) const {
    if (style.find("]]>") != std::string_view::npos || LeavesTheDocument(style)) {
        throw std::runtime_error("the style must not contain \"]]>\" nor refer to anything outside the document");
    }
    // The pixel position of the design origin that puts the hotspot on the
    // centre of its pixel, as a view box that starts that far off the origin.
    const double scale = size / kDesignGrid;
    const CPixel pixel = HotspotPixel(size);
    const double left = (mHotspot.x * scale - (pixel.x + 0.5)) / scale;
    const double top = (mHotspot.y * scale - (pixel.y + 0.5)) / scale;

    std::string out = mText.substr(0, mRootBegin);
    out += "<svg";
    out += mRootAttributes;
    out += " width=\"" + std::to_string(size) + "\" height=\"" + std::to_string(size) + "\" viewBox=\"" + Number(left) +
           ' ' + Number(top) + ' ' + Number(kDesignGrid) + ' ' + Number(kDesignGrid) + "\">";
    out += "<style type=\"text/css\"><![CDATA[\n";
    out += style;
    out += "]]></style>";
    if (HasSpinner()) {
        out.append(mText, mRootEnd, mSpinner.valueBegin - mRootEnd);
        out += "rotate(" + Number(mSpinnerAngle + 360.0 * turn) + ' ' + Number(mSpinnerCentre.x) + ' ' +
               Number(mSpinnerCentre.y) + ')';
        out.append(mText, mSpinner.valueBegin + mSpinner.valueLength);
    } else {
        out.append(mText, mRootEnd);
    }
    return out;
}

} // namespace kirva::pointergen
