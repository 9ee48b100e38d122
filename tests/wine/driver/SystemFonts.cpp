#include "SystemFonts.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "Expectations.h"
#include "Screen.h"

namespace kirva::wine {

namespace {

// Distinct characters never share a glyph in a font that has them, while a
// font that lacks them draws its one "missing" box for each: two characters
// drawn alike (or not at all) mean that the font shows no Japanese.
std::wstring CharactersDrawnAlike(const LOGFONTW& font, std::wstring_view text) {
    // Room for one character of the font, whatever the dpi.
    const int size = 4 * (font.lfHeight < 0 ? -font.lfHeight : font.lfHeight) + 16;
    const CImage blank = RenderText(font, L"", size, size);
    std::vector<wchar_t> characters;
    std::vector<CImage> drawings;
    for (const wchar_t character : text) {
        // Latin letters, digits and spaces every font has.
        if (character < 0x3000 || std::find(characters.begin(), characters.end(), character) != characters.end()) {
            continue;
        }
        const CImage drawing = RenderText(font, std::wstring_view(&character, 1), size, size);
        if (drawing.Pixels() == blank.Pixels()) {
            return std::wstring(1, character) + L" draws nothing";
        }
        for (std::size_t i = 0; i < drawings.size(); ++i) {
            if (drawings[i].Pixels() == drawing.Pixels()) {
                return std::wstring(1, characters[i]) + L" and " + character + L" draw alike";
            }
        }
        characters.push_back(character);
        drawings.push_back(drawing);
    }
    return {};
}

} // namespace

std::wstring JapaneseMissingFromSystemFonts() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return L"SystemParametersInfoW(SPI_GETNONCLIENTMETRICS) failed: error " + std::to_wstring(GetLastError());
    }
    struct CSystemFont {
        const wchar_t* what;
        const LOGFONTW& font;
        std::wstring text;
    };
    const CSystemFont fonts[] = {
        {L"caption", metrics.lfCaptionFont, kWindowTitle},
        {L"message", metrics.lfMessageFont, std::wstring(kExitCaption) + kSwitchFinished + kAppInitFailed},
    };
    for (const CSystemFont& system : fonts) {
        const std::wstring alike = CharactersDrawnAlike(system.font, system.text);
        if (!alike.empty()) {
            return L"the " + std::wstring(system.what) + L" font \"" + system.font.lfFaceName + L"\": " + alike +
                   L" (no face for Japanese text: are the font replacements of wine-env.sh in the prefix?)";
        }
    }
    return {};
}

} // namespace kirva::wine
