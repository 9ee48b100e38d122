#pragma once

// The registry values of a pointer scheme as the fake host stores them: a
// role's full path as REG_SZ (1) in UTF-16 with its NUL, the empty REG_SZ of
// no data bytes that the standard switch writes, and a REG_DWORD (4).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tests/fake/CFakeHost.h"

namespace kirva::testing {

inline RegValue Sz(std::u16string_view text) { return {1, WideRegSz(text)}; }
inline RegValue EmptySz() { return {1, {}}; }
inline RegValue Dword(std::uint32_t value) {
    std::vector<std::byte> data;
    for (int byte = 0; byte < 4; ++byte) {
        data.push_back(static_cast<std::byte>(value >> (8 * byte)));
    }
    return {4, data};
}

} // namespace kirva::testing
