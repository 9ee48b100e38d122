// High Contrast as the program sees it, and its captions as it draws them.
// Wine cannot be put into High Contrast, so the program's own question is
// answered here instead.

#include <atomic>

#include "tests/wine/probe/MImportSlot.h"
#include "tests/wine/probe/ProbeCalls.h"

namespace {

using SystemParametersInfoFn = BOOL(WINAPI*)(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

std::atomic<SystemParametersInfoFn> gOriginal{nullptr};
std::atomic<bool> gHighContrast{false};
std::atomic<LONG> gQuestions{0};

BOOL WINAPI AnsweringSystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni) {
    const BOOL result = gOriginal.load()(action, uiParam, pvParam, winIni);
    if (action == SPI_GETHIGHCONTRAST && result != FALSE && pvParam != nullptr) {
        gQuestions.fetch_add(1);
        auto& answer = *static_cast<HIGHCONTRASTW*>(pvParam);
        answer.dwFlags = gHighContrast.load() ? (answer.dwFlags | HCF_HIGHCONTRASTON)
                                              : (answer.dwFlags & ~static_cast<DWORD>(HCF_HIGHCONTRASTON));
    }
    return result;
}

} // namespace

extern "C" __declspec(dllexport) DWORD WINAPI KirvaProbeReportHighContrast(void* parameter) {
    auto& request = *static_cast<kirva::probe::CHighContrastRequest*>(parameter);
    gHighContrast.store(request.on != FALSE);
    const kirva::wine::CImportSlot import = kirva::wine::FindImportSlot("SystemParametersInfoW");
    if (import.slot == nullptr) {
        return ERROR_PROC_NOT_FOUND;
    }
    void* hook = reinterpret_cast<void*>(&AnsweringSystemParametersInfoW);
    if (*import.slot != hook) {
        gOriginal.store(reinterpret_cast<SystemParametersInfoFn>(*import.slot));
        DWORD protection = 0;
        if (!VirtualProtect(import.slot, sizeof(void*), PAGE_READWRITE, &protection)) {
            return GetLastError();
        }
        InterlockedExchangePointer(import.slot, hook);
        VirtualProtect(import.slot, sizeof(void*), protection, &protection);
    }
    request.questions = gQuestions.load();
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) DWORD WINAPI KirvaProbeMeasureCaption(void* parameter) {
    auto& request = *static_cast<kirva::probe::CCaptionRequest*>(parameter);
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.window));
    wchar_t caption[256] = {};
    const int length = GetWindowTextW(window, caption, 256);
    RECT client{};
    GetClientRect(window, &client);
    request.client = {client.right - client.left, client.bottom - client.top};
    auto* font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (font != nullptr && GetObjectW(font, sizeof(LOGFONTW), &request.font) != sizeof(LOGFONTW)) {
        return GetLastError();
    }
    HDC dc = GetDC(window);
    if (dc == nullptr) {
        return ERROR_DC_NOT_FOUND;
    }
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    const BOOL measured = GetTextExtentPoint32W(dc, caption, length, &request.extent);
    if (old != nullptr) {
        SelectObject(dc, old);
    }
    ReleaseDC(window, dc);
    return measured != FALSE ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}
