#pragma once

// Helpers that the whole program shares: every message box, the one error
// box, and every path join.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/CAppError.h"
#include "host/CHostServices.h"

namespace kirva {

// Message box styles and button codes, with the values of the Windows API.
inline constexpr std::uint32_t kStyleConfirm = 0x21;     // MB_OKCANCEL | MB_ICONQUESTION
inline constexpr std::uint32_t kStyleInformation = 0x40; // MB_OK | MB_ICONINFORMATION
inline constexpr std::uint32_t kStyleError = 0x10;       // MB_OK | MB_ICONERROR
inline constexpr std::int32_t kIdOk = 1;
inline constexpr std::int32_t kIdCancel = 2;

// Shows a modal message box and returns the button that closed it. An empty
// title stands for the application title.
std::int32_t ShowMessage(CHostServices& host, std::u16string_view prompt, std::uint32_t style,
                         std::u16string_view title = {});

// Shows the pending error: its description, CR LF, its number as eight
// upper-case hexadecimal digits, under the stop icon. Shows nothing when no
// error is pending.
void ShowErrorMessage(CHostServices& host, const CAppError& pending);

// The error handler's last step: shows the exception being handled in the
// error box. Called only from inside a catch block. Nothing leaves it: when
// the box itself fails there is no other way left to tell the user.
void ShowCurrentErrorMessage(CHostServices& host) noexcept;

// The number line of the error box: the 32-bit pattern of number in exactly
// eight upper-case hexadecimal digits.
std::u16string FormatErrorNumber(std::int32_t number);

// Joins a directory and a relative path with exactly one backslash between
// them. Leading backslashes of tail are dropped; nothing else is touched.
// Raises the overflow error for a tail longer than 32,767 characters.
std::u16string CombinePath(std::u16string_view base, std::u16string_view tail);

} // namespace kirva
