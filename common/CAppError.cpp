#include "common/CAppError.h"

#include <new>

#include "common/MErrors.h"
#include "common/MTexts.h"

namespace kirva {

CAppError ErrAppInit() { return {kErrAppInit, std::u16string(texts::kAppInitFailed)}; }

CAppError ErrKeyOpen(std::optional<std::int32_t> returnCode) {
    std::u16string description(texts::kPointerSetFailed);
    if (returnCode) {
        const std::string digits = std::to_string(*returnCode);
        description += u'(';
        description.append(digits.begin(), digits.end());
        description += u')';
    }
    return {kErrKeyOpen, std::move(description)};
}

CAppError ErrValueWrite() { return {kErrValueWrite, std::u16string(texts::kPointerSetFailed)}; }

CAppError ErrPointerFileMissing(const std::u16string& strFullPath) {
    return {kErrPointerFileMissing, std::u16string(texts::kPointerFileMissing) + strFullPath};
}

CAppError ErrOverflow() { return {kErrOverflow, std::u16string(texts::kOverflow)}; }

CAppError PendingErrorFromCurrentException() {
    try {
        throw;
    } catch (const CAppError& error) {
        if (error.IsPending()) {
            return error;
        }
    } catch (const std::bad_alloc&) {
        return {kErrOutOfMemory, std::u16string(texts::kOutOfMemory)};
    } catch (...) { // NOLINT(bugprone-empty-catch): falls through to the error below
    }
    // Anything else still has to reach the user as an error with a number.
    return {static_cast<std::int32_t>(0x80004005U), std::u16string(texts::kUnexpectedError)};
}

} // namespace kirva
