#include "MSvgDrawing.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace kirva::pointergen {
namespace {

struct FreeDocument {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, FreeDocument>;

[[noreturn]] void Fail(const std::string& name, const std::string& what) {
    throw std::runtime_error(name + ": " + what);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view View(const xmlChar* text) {
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}
const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// An attribute's value, character references already replaced by the
// parser; empty when it holds more than text.
std::string_view Value(const xmlAttr* attribute) {
    const xmlNode* text = attribute->children;
    return text != nullptr && text->next == nullptr && text->type == XML_TEXT_NODE ? View(text->content)
                                                                                   : std::string_view();
}

const xmlAttr* Find(const xmlNode* element, std::string_view name) {
    for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        if (View(attribute->name) == name) {
            return attribute;
        }
    }
    return nullptr;
}

// The document as a tree. Nothing outside it is read: no network, no
// external document type.
Document Parse(const std::string& text, const std::string& name) {
    Document document(xmlReadMemory(text.data(), static_cast<int>(text.size()), name.c_str(), nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        const xmlError* error = xmlGetLastError();
        std::string why = error != nullptr && error->message != nullptr ? error->message : "";
        while (!why.empty() && IsSpace(why.back())) {
            why.pop_back();
        }
        Fail(name, "not a well-formed XML document" + (why.empty() ? "" : ": " + why));
    }
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || View(root->name) != "svg") {
        Fail(name, "not an SVG document");
    }
    return document;
}

// The element with an id, searched in document order.
xmlNode* ElementWithId(xmlNode* node, std::string_view id) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        const xmlAttr* attribute = Find(node, "id");
        if (attribute != nullptr && Value(attribute) == id) {
            return node;
        }
        if (xmlNode* inside = ElementWithId(node->children, id)) {
            return inside;
        }
    }
    return nullptr;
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

double OneNumber(const xmlNode* element, std::string_view attribute, const std::string& name) {
    const xmlAttr* found = Find(element, attribute);
    const std::optional<std::vector<double>> numbers = found ? Numbers(Value(found)) : std::nullopt;
    if (!numbers || numbers->size() != 1) {
        Fail(name, "the " + std::string(View(element->name)) + " \"" + std::string(Value(Find(element, "id"))) +
                       "\" needs a plain " + std::string(attribute));
    }
    return numbers->front();
}

// A reference that the renderer would follow out of the document: a paint,
// a link or an image elsewhere. Only "#id" references are kept in.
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
    return false;
}

// Refuses, in a node and all that follow and lie inside it, a reference to
// anything outside the document: Inkscape can link an image instead of
// embedding it, and the set would then depend on the machine it is built on.
void CheckReferences(const xmlNode* node, const std::string& name) {
    for (; node != nullptr; node = node->next) {
        bool leaves = (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
                      LeavesTheDocument(View(node->content));
        if (node->type == XML_ELEMENT_NODE) {
            for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
                // An unbound prefix leaves the name as written, such as "xlink:href".
                const std::string_view attributeName = View(attribute->name);
                const bool isHref = attributeName == "href" || attributeName.ends_with(":href");
                leaves = leaves || (isHref && !Value(attribute).starts_with('#')) ||
                         LeavesTheDocument(Value(attribute));
            }
            CheckReferences(node->children, name);
        }
        if (leaves) {
            Fail(name, "a reference to something outside the document is not allowed");
        }
    }
}

// The shortest text of a number to nine decimals: a spinner's angle comes out
// as 126, not 125.99999999999999.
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

void SetAttribute(xmlNode* element, const char* name, const std::string& value) {
    xmlUnsetProp(element, Xml(name));
    xmlNewProp(element, Xml(name), Xml(value.c_str()));
}

} // namespace

CSvgDrawing::CSvgDrawing(std::string text, std::string name, int grid)
    : mText(std::move(text)), mName(std::move(name)), mGrid(grid) {
    const Document document = Parse(mText, mName);
    xmlNode* root = xmlDocGetRootElement(document.get());
    const xmlAttr* viewBox = Find(root, "viewBox");
    if (viewBox == nullptr || Numbers(Value(viewBox)) != std::vector<double>{0.0, 0.0, mGrid, mGrid}) {
        Fail(mName,
             "the drawing must have the grid viewBox=\"0 0 " + std::to_string(grid) + ' ' + std::to_string(grid) + '"');
    }
    CheckReferences(document->children, mName);

    const xmlNode* hotspot = ElementWithId(root, "hotspot");
    if (hotspot == nullptr || View(hotspot->name) != "circle") {
        Fail(mName, "no circle with the id \"hotspot\" marks the click point");
    }
    // Its centre is read as written, so nothing around it may move it.
    for (const xmlNode* around = hotspot; around != nullptr && around->type == XML_ELEMENT_NODE;
         around = around->parent) {
        if (Find(around, "transform") != nullptr) {
            Fail(mName, "the hotspot circle and the groups around it must not be transformed");
        }
    }
    mHotspot = {OneNumber(hotspot, "cx", mName), OneNumber(hotspot, "cy", mName)};
    if (mHotspot.x < 0.0 || mHotspot.x >= mGrid || mHotspot.y < 0.0 || mHotspot.y >= mGrid) {
        Fail(mName, "the hotspot lies outside the grid");
    }
    // On a pixel's edge the point would name one of two pixels, and which one
    // would follow from rounding: it must lie in the middle of the one it means.
    const auto middleOfAPixel = [](double unit) { return unit - std::floor(unit) == 0.5; };
    if (!middleOfAPixel(mHotspot.x) || !middleOfAPixel(mHotspot.y)) {
        Fail(mName, "the hotspot must lie in the middle of a pixel of the grid, such as 16.5");
    }

    if (const xmlNode* spinner = ElementWithId(root, "spinner")) {
        const xmlAttr* transform = Find(spinner, "transform");
        const std::string_view value = transform != nullptr ? Value(transform) : std::string_view();
        const std::optional<std::vector<double>> numbers = value.starts_with("rotate(") && value.ends_with(')')
                                                               ? Numbers(value.substr(7, value.size() - 8))
                                                               : std::nullopt;
        if (!numbers || numbers->size() != 3) {
            Fail(mName, "the spinner must be turned by transform=\"rotate(angle cx cy)\"");
        }
        mHasSpinner = true;
        mSpinnerAngle = (*numbers)[0];
        mSpinnerCentre = {(*numbers)[1], (*numbers)[2]};
    }
}

CPixel CSvgDrawing::HotspotPixel(int size) const {
    const double scale = size / mGrid;
    return {static_cast<int>(std::floor(mHotspot.x * scale)), static_cast<int>(std::floor(mHotspot.y * scale))};
}

std::string CSvgDrawing::RenderDocument(int size, double turn, std::string_view style) const {
    if (style.find("]]>") != std::string_view::npos || LeavesTheDocument(style)) {
        throw std::runtime_error("the style must not contain \"]]>\" nor refer to anything outside the document");
    }
    const Document document = Parse(mText, mName);
    xmlNode* root = xmlDocGetRootElement(document.get());
    SetAttribute(root, "width", std::to_string(size));
    SetAttribute(root, "height", std::to_string(size));

    xmlNode* styleElement = xmlNewDocNode(document.get(), root->ns, Xml("style"), nullptr);
    xmlNewProp(styleElement, Xml("type"), Xml("text/css"));
    std::string css(1, '\n');
    css += style;
    xmlAddChild(styleElement, xmlNewCDataBlock(document.get(), Xml(css.c_str()), static_cast<int>(css.size())));
    if (root->children != nullptr) {
        xmlAddPrevSibling(root->children, styleElement);
    } else {
        xmlAddChild(root, styleElement);
    }
    if (mHasSpinner) {
        SetAttribute(ElementWithId(root, "spinner"), "transform",
                     "rotate(" + Number(mSpinnerAngle + 360.0 * turn) + ' ' + Number(mSpinnerCentre.x) + ' ' +
                         Number(mSpinnerCentre.y) + ')');
    }

    xmlChar* written = nullptr;
    int length = 0;
    xmlDocDumpMemoryEnc(document.get(), &written, &length, "UTF-8");
    if (written == nullptr) {
        throw std::runtime_error(mName + ": the document cannot be written for the renderer");
    }
    std::string out(reinterpret_cast<const char*>(written), static_cast<std::size_t>(length));
    xmlFree(written);
    return out;
}

} // namespace kirva::pointergen
