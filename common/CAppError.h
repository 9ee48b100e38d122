#pragma once

// The pending error of an operation: a signed 32-bit number and the text the
// user is shown. Number 0 means that no error is pending.

#include <cstdint>
#include <exception>
#include <string>

namespace kirva {

class CAppError : public std::exception {
public:
    CAppError() = default;
    CAppError(std::int32_t number, std::u16string description)
        : mNumber(number), mDescription(std::move(description)) {}

    std::int32_t Number() const noexcept { return mNumber; }
    const std::u16string& Description() const noexcept { return mDescription; }
    bool IsPending() const noexcept { return mNumber != 0; }

    const char* what() const noexcept override { return "KIRVA_pointer error"; }

private:
    std::int32_t mNumber = 0;
    std::u16string mDescription;
};

// Turns the exception being handled into the pending error that the error box
// shows. Must be called from inside a catch block; whatever was thrown, the
// result carries a non-zero number and a description.
CAppError PendingErrorFromCurrentException();

} // namespace kirva
