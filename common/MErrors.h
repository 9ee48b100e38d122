#pragma once

// The errors the program raises, with their numbers and descriptions.

#include <cstdint>
#include <optional>
#include <string>

#include "common/CAppError.h"

namespace kirva {

inline constexpr std::int32_t kErrAppInit = static_cast<std::int32_t>(0x80040201U);
inline constexpr std::int32_t kErrKeyOpen = static_cast<std::int32_t>(0x80040202U);
inline constexpr std::int32_t kErrValueWrite = static_cast<std::int32_t>(0x80040203U);
inline constexpr std::int32_t kErrPointerFileMissing = static_cast<std::int32_t>(0x80040204U);

// Errors of the platform's own numbering that the program itself raises.
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrOutOfMemory = 7;

CAppError ErrAppInit();
// With a return code, the description ends in "(code)"; without one it is the
// bare description.
CAppError ErrKeyOpen(std::optional<std::int32_t> returnCode);
CAppError ErrValueWrite();
CAppError ErrPointerFileMissing(const std::u16string& strFullPath);
CAppError ErrOverflow();

} // namespace kirva
