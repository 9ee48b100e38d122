#include "RemoteFont.h"

#include <stdexcept>
#include <string>

#include "Probe.h"
#include "tests/wine/probe/ProbeCalls.h"

namespace kirva::wine {

std::optional<LOGFONTW> ReadRemoteFont(HANDLE process, HWND control) {
    probe::CFontRequest request{};
    request.window = reinterpret_cast<std::uintptr_t>(control);
    if (const DWORD error = CallProbe(process, probe::kReadFont, request); error != ERROR_SUCCESS) {
        throw std::runtime_error("reading the font in the target failed with error " + std::to_string(error));
    }
    if (!request.hasFont) {
        return std::nullopt;
    }
    return request.font;
}

} // namespace kirva::wine
