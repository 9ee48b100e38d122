#include "benchmarks/window/MStartPhases.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "benchmarks/window/MImportPatch.h"

namespace kirva::bench {

namespace {

// A function name as a template argument, so that each timed function gets
// its own wrapper and its own slot for the original, even where two share a
// signature.
template <std::size_t N>
struct CFunctionName {
    constexpr CFunctionName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

// A timed call of one function, with the function's own parameters. x64 has
// one calling convention, so a plain function with the same parameter list
// stands in for a WINAPI one.
static_assert(sizeof(void*) == 8, "the benchmark build is for x64 only");

template <CFunctionName Function, StartPhase Phase, typename TResult, typename... TArgs>
struct CTimed {
    static inline TResult (*original)(TArgs...) = nullptr;

    static TResult Call(TArgs... args) {
        const CStartPhaseScope scope(Phase);
        return original(args...);
    }
};

// The function is named only for its type.
template <CFunctionName Function, StartPhase Phase, typename TResult, typename... TArgs>
void TimeImport(TResult (*)(TArgs...)) {
    using Timed = CTimed<Function, Phase, TResult, TArgs...>;
    void* original = RedirectImport(Function.text, reinterpret_cast<void*>(&Timed::Call));
    if (original != nullptr) {
        Timed::original = reinterpret_cast<TResult (*)(TArgs...)>(original);
    }
}

// The window's dpi functions are looked up by name at run time rather than
// imported; their look-up hands out timed calls instead.
using GetDpiForWindowTimed = CTimed<"GetDpiForWindow", StartPhase::Dpi, UINT, HWND>;
using AdjustWindowRectExForDpiTimed =
    CTimed<"AdjustWindowRectExForDpi", StartPhase::Dpi, BOOL, LPRECT, DWORD, BOOL, DWORD, UINT>;
using GetSystemMetricsForDpiTimed = CTimed<"GetSystemMetricsForDpi", StartPhase::Dpi, int, int, UINT>;
using SystemParametersInfoForDpiTimed =
    CTimed<"SystemParametersInfoForDpi", StartPhase::Dpi, BOOL, UINT, UINT, PVOID, UINT, UINT>;

template <typename Timed>
FARPROC Hand(FARPROC found) {
    if (found == nullptr) {
        return nullptr;
    }
    Timed::original = reinterpret_cast<decltype(Timed::original)>(reinterpret_cast<void (*)()>(found));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&Timed::Call));
}

FARPROC (*gGetProcAddress)(HMODULE, LPCSTR) = nullptr;

FARPROC TimedGetProcAddress(HMODULE module, LPCSTR name) {
    // A name below 64 K is an ordinal, no text.
    if (reinterpret_cast<ULONG_PTR>(name) >> 16U == 0) {
        return gGetProcAddress(module, name);
    }
    struct CDpiFunction {
        const char* name;
        FARPROC (*hand)(FARPROC);
    };
    static constexpr std::array<CDpiFunction, 4> kDpiFunctions{{
        {"GetDpiForWindow", &Hand<GetDpiForWindowTimed>},
        {"AdjustWindowRectExForDpi", &Hand<AdjustWindowRectExForDpiTimed>},
        {"GetSystemMetricsForDpi", &Hand<GetSystemMetricsForDpiTimed>},
        {"SystemParametersInfoForDpi", &Hand<SystemParametersInfoForDpiTimed>},
    }};
    for (const CDpiFunction& function : kDpiFunctions) {
        if (std::strcmp(name, function.name) == 0) {
            const CStartPhaseScope scope(StartPhase::Dpi);
            return function.hand(gGetProcAddress(module, name));
        }
    }
    return gGetProcAddress(module, name);
}

// The main window's creation ends where the settings are read: the start-up
// loads them after the window exists and before it is shown.
HWND (*gCreateWindowExW)(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID) = nullptr;

HWND TimedCreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    const StartPhase previous = EnterStartPhase(StartPhase::Windows);
    const HWND window = gCreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu, instance,
                                         parameter);
    EnterStartPhase(parent == nullptr ? StartPhase::Settings : previous);
    return window;
}

// Showing leads into the message loop, whose first call starts the first paint.
BOOL (*gShowWindow)(HWND, int) = nullptr;

BOOL TimedShowWindow(HWND window, int command) {
    EnterStartPhase(StartPhase::Show);
    return gShowWindow(window, command);
}

BOOL (*gGetMessageW)(LPMSG, HWND, UINT, UINT) = nullptr;

BOOL TimedGetMessageW(LPMSG message, HWND window, UINT first, UINT last) {
    EnterStartPhase(StartPhase::FirstPaint);
    return gGetMessageW(message, window, first, last);
}

template <typename TFunction>
void Redirect(const char* function, TFunction replacement, TFunction& original) {
    void* found = RedirectImport(function, reinterpret_cast<void*>(replacement));
    if (found != nullptr) {
        original = reinterpret_cast<TFunction>(found);
    }
}

} // namespace

void TimeStartPhasesOfImports() {
    TimeImport<"RegisterClassExW", StartPhase::Classes>(&::RegisterClassExW);
    TimeImport<"LoadCursorW", StartPhase::Classes>(&::LoadCursorW);
    TimeImport<"LoadIconW", StartPhase::Icons>(&::LoadIconW);
    TimeImport<"LoadImageW", StartPhase::Icons>(&::LoadImageW);
    TimeImport<"CreateFontIndirectW", StartPhase::Fonts>(&::CreateFontIndirectW);
    TimeImport<"SetFocus", StartPhase::Focus>(&::SetFocus);
    Redirect("GetProcAddress", &TimedGetProcAddress, gGetProcAddress);
    Redirect("CreateWindowExW", &TimedCreateWindowExW, gCreateWindowExW);
    Redirect("ShowWindow", &TimedShowWindow, gShowWindow);
    Redirect("GetMessageW", &TimedGetMessageW, gGetMessageW);
}

} // namespace kirva::bench
