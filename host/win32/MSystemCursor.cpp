/*
 * Tries two system cursors in turn; the result is null if both fail.
 */
#include "host/win32/MSystemCursor.h"

namespace kirva {

HCURSOR LoadSystemCursorOr(const wchar_t* shape, const wchar_t* fallback) {
    const HCURSOR cursor = ::LoadCursorW(nullptr, shape);
    return cursor != nullptr ? cursor : ::LoadCursorW(nullptr, fallback);
}

} // namespace kirva
