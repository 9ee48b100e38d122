#include "MPointerDesigns.h"

#include "CCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace kirva::pointergen {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kOutline = 1.3; // width of the dark outline
constexpr double kRim = 1.7;     // white rim left around a green core
constexpr Vec2 kShadowOffset{0.8, 1.2};
constexpr double kShadowBlur = 1.8;

const Colour kInk = Rgb(24, 28, 24);
const Colour kWhite = Rgb(255, 255, 255);
const Colour kGreen = Rgb(0, 185, 0);
const Colour kShadow = Rgb(0, 0, 0, 0.32);

// One element of a drawing, painted in order over the earlier ones.
struct Part {
    Shape shape;
    Colour fill;
    bool outlined = true;
};

// Paints the shadow of the whole pointer, then each part with its outline.
void Paint(CCanvas& canvas, const std::vector<Part>& parts) {
    std::vector<Shape> silhouette;
    for (const Part& part : parts) {
        silhouette.push_back(Grow(part.shape, part.outlined ? kOutline : 0.0));
    }
    canvas.Fill(Translate(Union(std::move(silhouette)), kShadowOffset), kShadow, kShadowBlur);
    for (const Part& part : parts) {
        if (part.outlined) {
            canvas.Fill(Grow(part.shape, kOutline), kInk);
        }
        canvas.Fill(part.shape, part.fill);
    }
}

// A white body with a green core inside it, the mark of every arrow.
void AddArrowBody(std::vector<Part>& parts, const Shape& body) {
    parts.push_back({body, kWhite});
    parts.push_back({Grow(body, -kRim), kGreen, false});
}

// The normal select arrow, with its tip at (1.6, 1.6): about 20 units tall,
// the height users know from the standard arrow at this pointer size.
Shape ArrowShape() {
    constexpr Vec2 kTip{1.6, 1.6};
    std::vector<Vec2> outline{{0.0, 0.0},   {0.0, 20.8}, {4.9, 16.3}, {8.0, 23.4},
                              {11.9, 21.7}, {8.8, 15.0}, {15.2, 15.0}};
    for (Vec2& point : outline) {
        point = kTip + point * 0.9;
    }
    return Polygon(std::move(outline));
}

// A circular stroke of the given radius all the way round.
Shape Ring(Vec2 centre, double radius, double halfWidth) {
    return [=](Vec2 p) {
        const double d = std::hypot(p.x - centre.x, p.y - centre.y);
        return std::abs(d - radius) - halfWidth;
    };
}

// A comet that runs round a ring: a bright head with a tail that fades out
// behind it, laid down as many thin steps so that the fade looks continuous.
void AddRingSpinner(std::vector<Part>& parts, Vec2 centre, double radius, double halfWidth, double phase) {
    parts.push_back({Ring(centre, radius, halfWidth), kWhite});
    const double head = -kPi / 2.0 + phase * 2.0 * kPi;
    constexpr double kTail = 1.45 * kPi;
    constexpr int kSteps = 24;
    const double bandHalfWidth = halfWidth - std::min(kRim * 0.5, halfWidth * 0.35);
    for (int step = 0; step < kSteps; ++step) {
        // Each step covers the part of the tail from its own start up to the
        // head; stacked, the coverage grows towards the head.
        const double sweep = kTail * (kSteps - step) / kSteps;
        Colour colour = kGreen;
        colour.a = 1.0 / (kSteps - step);
        parts.push_back({Arc(centre, radius, bandHalfWidth, head - sweep, sweep), colour, false});
    }
}

// A double-headed arrow along the x axis through (16, 16).
Shape DoubleArrowShape() {
    return Polygon({{3.0, 16.0},
                    {10.2, 8.8},
                    {10.2, 13.4},
                    {21.8, 13.4},
                    {21.8, 8.8},
                    {29.0, 16.0},
                    {21.8, 23.2},
                    {21.8, 18.6},
                    {10.2, 18.6},
                    {10.2, 23.2}});
}

void DrawArrow(CCanvas& canvas, double) {
    std::vector<Part> parts;
    AddArrowBody(parts, ArrowShape());
    Paint(canvas, parts);
}

void DrawAppStarting(CCanvas& canvas, double phase) {
    std::vector<Part> parts;
    AddArrowBody(parts, ArrowShape());
    AddRingSpinner(parts, {21.4, 21.8}, 4.6, 1.9, phase);
    Paint(canvas, parts);
}

void DrawWait(CCanvas& canvas, double phase) {
    std::vector<Part> parts;
    AddRingSpinner(parts, {16.0, 16.0}, 10.6, 2.7, phase);
    Paint(canvas, parts);
}

void DrawHelp(CCanvas& canvas, double) {
    std::vector<Part> parts;
    AddArrowBody(parts, ArrowShape());
    const Vec2 bowl{22.6, 15.6};
    const Shape question = Union({Arc(bowl, 3.6, 1.55, kPi * 0.95, kPi * 1.5),
                                  Capsule({22.6, 19.3}, {22.6, 21.3}, 1.55), Circle({22.6, 26.0}, 1.75)});
    parts.push_back({question, kGreen});
    Paint(canvas, parts);
}

void DrawCrosshair(CCanvas& canvas, double) {
    const Vec2 c{16.0, 16.0};
    const Shape arms = Union({Capsule({c.x, 2.5}, {c.x, c.y - 4.5}, 1.05), Capsule({c.x, c.y + 4.5}, {c.x, 29.5}, 1.05),
                              Capsule({2.5, c.y}, {c.x - 4.5, c.y}, 1.05),
                              Capsule({c.x + 4.5, c.y}, {29.5, c.y}, 1.05)});
    Paint(canvas, {{arms, kWhite}, {Circle(c, 1.7), kGreen}});
}

void DrawHand(CCanvas& canvas, double) {
    const Shape hand = Union({
        Capsule({12.0, 4.2}, {12.0, 16.0}, 2.55),  // index finger
        Capsule({16.9, 12.4}, {16.9, 17.0}, 2.4),  // middle finger
        Capsule({21.5, 13.4}, {21.5, 18.0}, 2.3),  // ring finger
        Capsule({25.7, 15.2}, {25.7, 19.5}, 2.1),  // little finger
        RoundedBox({19.0, 21.6}, {8.6, 5.2}, 3.8), // palm
        Capsule({10.4, 22.2}, {5.6, 17.2}, 2.3),   // thumb
    });
    const Shape creases = Union({Capsule({14.5, 15.6}, {14.5, 18.6}, 0.42), Capsule({19.2, 16.2}, {19.2, 19.2}, 0.42),
                                 Capsule({23.6, 17.6}, {23.6, 20.0}, 0.42)});
    const Shape cuff = RoundedBox({19.4, 27.9}, {7.6, 2.3}, 1.2);
    // Drawn on a roomy grid, then brought to the size of the arrow.
    const auto place = [](const Shape& shape) { return Scale(shape, {12.0, 1.65}, 0.9); };
    Paint(canvas, {{place(hand), kWhite}, {place(creases), kInk, false}, {place(cuff), kGreen}});
}

void DrawIBeam(CCanvas& canvas, double) {
    const Shape beam = Union({Capsule({16.0, 5.0}, {16.0, 27.0}, 1.0), Capsule({12.4, 4.2}, {19.6, 4.2}, 1.0),
                              Capsule({12.4, 27.8}, {19.6, 27.8}, 1.0)});
    Paint(canvas, {{beam, kWhite}, {Capsule({16.0, 13.0}, {16.0, 19.0}, 0.55), kGreen, false}});
}

void DrawNo(CCanvas& canvas, double) {
    const Vec2 c{16.0, 16.0};
    const double r = 10.0;
    const double d = r * std::numbers::sqrt2 / 2.0;
    const Shape sign = Union({Ring(c, r, 2.6), Capsule({c.x - d, c.y - d}, {c.x + d, c.y + d}, 2.6)});
    Paint(canvas, {{sign, kWhite}, {Grow(sign, -kRim), kGreen, false}});
}

void DrawNWPen(CCanvas& canvas, double) {
    // Drawn along +x from the tip at the origin, then turned to point down left.
    const Shape nib = Polygon({{0.0, 0.0}, {7.0, -2.7}, {7.0, 2.7}});
    const Shape body = RoundedBox({17.0, 0.0}, {10.0, 2.7}, 1.0);
    const Shape cap = RoundedBox({25.2, 0.0}, {3.0, 2.7}, 1.0);
    const Shape point = Circle({0.9, 0.0}, 0.9);
    const auto place = [](const Shape& shape) { return Translate(Rotate(shape, {0.0, 0.0}, -kPi / 4.0), {2.6, 29.4}); };
    Paint(canvas, {{place(Union({nib, body})), kWhite}, {place(cap), kGreen, false}, {place(point), kInk, false}});
}

void DrawDoubleArrow(CCanvas& canvas, double angle) {
    std::vector<Part> parts;
    AddArrowBody(parts, Rotate(DoubleArrowShape(), {16.0, 16.0}, angle));
    Paint(canvas, parts);
}

void DrawSizeWE(CCanvas& canvas, double) { DrawDoubleArrow(canvas, 0.0); }
void DrawSizeNS(CCanvas& canvas, double) { DrawDoubleArrow(canvas, kPi / 2.0); }
void DrawSizeNWSE(CCanvas& canvas, double) { DrawDoubleArrow(canvas, kPi / 4.0); }
void DrawSizeNESW(CCanvas& canvas, double) { DrawDoubleArrow(canvas, -kPi / 4.0); }

void DrawSizeAll(CCanvas& canvas, double) {
    // Small heads leave open corners between the arms, which stay clean
    // instead of filling up with outline at small sizes.
    const Shape arm = Polygon({{2.2, 16.0},
                               {7.4, 11.4},
                               {7.4, 14.3},
                               {24.6, 14.3},
                               {24.6, 11.4},
                               {29.8, 16.0},
                               {24.6, 20.6},
                               {24.6, 17.7},
                               {7.4, 17.7},
                               {7.4, 20.6}});
    const Shape hub = Circle({16.0, 16.0}, 3.4);
    std::vector<Part> parts;
    AddArrowBody(parts, Union({arm, Rotate(arm, {16.0, 16.0}, kPi / 2.0), hub}));
    Paint(canvas, parts);
}

void DrawUpArrow(CCanvas& canvas, double) {
    std::vector<Part> parts;
    AddArrowBody(
        parts,
        Polygon({{16.0, 1.8}, {25.4, 11.6}, {19.4, 11.6}, {19.4, 28.6}, {12.6, 28.6}, {12.6, 11.6}, {6.6, 11.6}}));
    Paint(canvas, parts);
}

constexpr int kSpinnerFrames = 20;
constexpr int kSpinnerJiffies = 3;

constexpr std::array<CPointerDesign, 15> kDesigns{{
    {"AppStarting", "kirva_appstarting.ani", {1.6, 1.6}, kSpinnerFrames, kSpinnerJiffies, DrawAppStarting},
    {"Arrow", "kirva_arrow.cur", {1.6, 1.6}, 1, 0, DrawArrow},
    {"Crosshair", "kirva_crosshair.cur", {16.0, 16.0}, 1, 0, DrawCrosshair},
    {"Hand", "kirva_hand.cur", {12.0, 1.65}, 1, 0, DrawHand},
    {"Help", "kirva_help.cur", {1.6, 1.6}, 1, 0, DrawHelp},
    {"IBeam", "kirva_ibeam.cur", {16.0, 16.0}, 1, 0, DrawIBeam},
    {"No", "kirva_no.cur", {16.0, 16.0}, 1, 0, DrawNo},
    {"NWPen", "kirva_pen.cur", {2.6, 29.4}, 1, 0, DrawNWPen},
    {"SizeAll", "kirva_sizeall.cur", {16.0, 16.0}, 1, 0, DrawSizeAll},
    {"SizeNESW", "kirva_sizenesw.cur", {16.0, 16.0}, 1, 0, DrawSizeNESW},
    {"SizeNS", "kirva_sizens.cur", {16.0, 16.0}, 1, 0, DrawSizeNS},
    {"SizeNWSE", "kirva_sizenwse.cur", {16.0, 16.0}, 1, 0, DrawSizeNWSE},
    {"SizeWE", "kirva_sizewe.cur", {16.0, 16.0}, 1, 0, DrawSizeWE},
    {"UpArrow", "kirva_uparrow.cur", {16.0, 1.8}, 1, 0, DrawUpArrow},
    {"Wait", "kirva_wait.ani", {16.0, 16.0}, kSpinnerFrames, kSpinnerJiffies, DrawWait},
}};

constexpr std::array<int, 6> kSizes{32, 48, 64, 96, 128, 256};

} // namespace

std::span<const CPointerDesign> PointerDesigns() { return kDesigns; }

std::span<const int> PointerSizes() { return kSizes; }

CPointerImage RenderPointer(const CPointerDesign& design, int size, int frame) {
    CCanvas canvas(size, design.hotspot);
    design.draw(canvas, static_cast<double>(frame) / design.frameCount);
    return {canvas.ToImage(), canvas.AnchorPixelX(), canvas.AnchorPixelY()};
}

} // namespace kirva::pointergen
