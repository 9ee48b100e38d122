/*
 * Collects the cases that CCaseGroup objects register from their constructors and hands them out
 * sorted by name.
 */
#include "Cases.h"

#include <algorithm>

namespace kirva::wine {

namespace {

// Filled while the driver's static objects are made, before wmain.
std::vector<CRegisteredCase>& Registry() {
    // Made on the first call, so a group constructed in another source file finds it ready
    // whatever the initialisation order.
    static std::vector<CRegisteredCase> cases;
    return cases;
}

} // namespace

CCaseGroup::CCaseGroup(std::span<const CCase> cases, ECaseTarget target) {
    for (const CCase& item : cases) {
        Registry().push_back({item, target});
    }
}

std::vector<CRegisteredCase> RegisteredCases() {
    std::vector<CRegisteredCase> cases = Registry();
    std::sort(cases.begin(), cases.end(), [](const CRegisteredCase& a, const CRegisteredCase& b) {
        return std::wstring_view(a.item.name) < std::wstring_view(b.item.name);
    });
    return cases;
}

} // namespace kirva::wine
