#include "RemoteCursor.h"

#include <stdexcept>
#include <string>

#include "Probe.h"
#include "tests/wine/probe/ProbeCalls.h"

namespace kirva::wine {

CCursorOrigin CurrentCursorOrigin(HANDLE process) {
    probe::CCursorRequest request{};
    if (const DWORD error = CallProbe(process, probe::kReadCursor, request); error != ERROR_SUCCESS) {
        throw std::runtime_error("identifying the shown pointer in the target failed with error " +
                                 std::to_string(error));
    }
    return {request.resourceId, request.module};
}

} // namespace kirva::wine
