/*
 * Holds the fixed tables of pointer roles and pixel sizes and hands them out as spans. The spans
 * point into constants with static storage, so callers may keep them for the whole run.
 */
#include "MPointerRoles.h"

#include <array>

namespace kirva::pointergen {
namespace {

// A turn of the spinner in 20 steps of 3/60 s: one second, smooth enough.
constexpr int kSpinnerFrames = 20;
constexpr int kSpinnerJiffies = 3;

// The array length is written out: a further role needs a larger number, and a number too large
// would leave empty roles at the end.
constexpr std::array<CPointerRole, 15> kRoles{{
    {"AppStarting", "kirva_appstarting.ani", kSpinnerFrames, kSpinnerJiffies},
    {"Arrow", "kirva_arrow.cur", 1, 0},
    {"Crosshair", "kirva_crosshair.cur", 1, 0},
    {"Hand", "kirva_hand.cur", 1, 0},
    {"Help", "kirva_help.cur", 1, 0},
    {"IBeam", "kirva_ibeam.cur", 1, 0},
    {"No", "kirva_no.cur", 1, 0},
    {"NWPen", "kirva_pen.cur", 1, 0},
    {"SizeAll", "kirva_sizeall.cur", 1, 0},
    {"SizeNESW", "kirva_sizenesw.cur", 1, 0},
    {"SizeNS", "kirva_sizens.cur", 1, 0},
    {"SizeNWSE", "kirva_sizenwse.cur", 1, 0},
    {"SizeWE", "kirva_sizewe.cur", 1, 0},
    {"UpArrow", "kirva_uparrow.cur", 1, 0},
    {"Wait", "kirva_wait.ani", kSpinnerFrames, kSpinnerJiffies},
}};

constexpr std::array<int, 6> kSizes{32, 48, 64, 96, 128, 256};

} // namespace

std::span<const CPointerRole> PointerRoles() { return kRoles; }

std::span<const int> PointerSizes() { return kSizes; }

} // namespace kirva::pointergen
