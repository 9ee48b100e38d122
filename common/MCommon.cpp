#include "common/MCommon.h"

#include <cstddef>

#include "common/MErrors.h"

namespace kirva {

namespace {
// The longest tail that a join accepts, the longest path that Windows handles;
// a longer tail raises the overflow error.
constexpr std::size_t kMaxTailLength = 32767;
} // namespace

std::int32_t ShowMessage(CHostServices& host, std::u16string_view prompt, std::uint32_t style,
                         std::u16string_view title) {
    if (title.empty()) {
        const std::u16string appTitle = host.AppTitle();
        return host.ShowMessageBox(prompt, style, appTitle);
    }
    return host.ShowMessageBox(prompt, style, title);
}

std::u16string FormatErrorNumber(std::int32_t number) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    auto pattern = static_cast<std::uint32_t>(number);
    std::u16string digits(8, u'0');
    for (std::size_t i = digits.size(); i-- > 0;) {
        digits[i] = kDigits[pattern & 0xFU];
        pattern >>= 4U;
    }
    return digits;
}

void ShowErrorMessage(CHostServices& host, const CAppError& pending) {
    if (!pending.IsPending()) {
        return;
    }
    const std::u16string text = pending.Description() + u"\r\n" + FormatErrorNumber(pending.Number());
    ShowMessage(host, text, kStyleError);
}

void ShowCurrentErrorMessage(CHostServices& host) noexcept {
    try {
        ShowErrorMessage(host, PendingErrorFromCurrentException());
    } catch (...) { // NOLINT(bugprone-empty-catch)
        // The error box itself failed, or not even the error could be built:
        // nothing is left to tell the user with.
    }
}

std::u16string CombinePath(std::u16string_view base, std::u16string_view tail) {
    if (tail.size() > kMaxTailLength) {
        throw ErrOverflow();
    }
    const std::size_t firstKept = tail.find_first_not_of(u'\\');
    // A tail of exactly the longest length that holds backslashes only is
    // refused too: it reaches the limit without naming anything to append.
    if (firstKept == std::u16string_view::npos && tail.size() == kMaxTailLength) {
        throw ErrOverflow();
    }

    std::u16string result(base);
    if (result.empty() || result.back() != u'\\') {
        result += u'\\';
    }
    if (firstKept != std::u16string_view::npos) {
        result.append(tail.substr(firstKept));
    }
    return result;
}

} // namespace kirva
