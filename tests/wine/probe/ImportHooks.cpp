// Hooks on imports of the target's main module. The module calls every
// imported function through a slot of its import address table; pointing a
// slot at a hook of ours makes the module's own calls, and only those, pass
// through the hook first. The hooks stay until the process ends.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "tests/wine/probe/MImportSlot.h"
#include "tests/wine/probe/ProbeCalls.h"

namespace kirva::probe {

namespace {

// What one hook keeps: the function it passes calls on to, its counters and
// its rule for failing calls.
struct CHookState {
    std::atomic<void*> original{nullptr};
    std::atomic<LONG> calls{0};
    std::atomic<LONG> failures{0};
    std::atomic<LONG> flagged{0};
    std::atomic<bool> failByName{false};
    DWORD failError = 0;
    wchar_t failName[std::size(CHookRequest{}.failName)] = {};

    void SetRule(const CHookRequest& request) {
        failByName.store(false);
        failError = request.failError;
        std::copy(std::begin(request.failName), std::end(request.failName), failName);
        failName[std::size(failName) - 1] = L'\0';
        failByName.store(true);
    }

    [[nodiscard]] bool Fails(LPCWSTR name) const {
        return failByName.load() && name != nullptr && std::wcscmp(name, failName) == 0;
    }
};
static_assert(std::atomic<LONG>::is_always_lock_free, "the driver reads the counters as plain LONGs");

template <typename... TArgs>
constexpr bool SecondIsText() {
    if constexpr (sizeof...(TArgs) >= 2) {
        return std::is_same_v<std::tuple_element_t<1, std::tuple<TArgs...>>, LPCWSTR>;
    } else {
        return false;
    }
}

// A function name as a template argument, so that each hooked function gets
// a hook and a state of its own, even where two share a signature.
template <std::size_t N>
struct CFunctionName {
    constexpr CFunctionName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

// The hook of one function, with the function's own parameters. x64 has one
// calling convention, so a plain function with the same parameter list
// stands in for a WINAPI one.
static_assert(sizeof(void*) == 8, "the probe is built for x64 only");

template <CFunctionName Function, typename TResult, typename... TArgs>
struct CHook {
    static inline CHookState state;

    static TResult Call(TArgs... args) {
        if constexpr (std::string_view(Function.text) == "SystemParametersInfoW") {
            // The program asks this function other questions too (High
            // Contrast, the work area); only the pointer reload counts, and
            // it is flagged when it asks to write the profile or broadcast.
            if (std::get<0>(std::tie(args...)) == SPI_SETCURSORS) {
                state.calls.fetch_add(1);
                if (std::get<3>(std::tie(args...)) != 0) {
                    state.flagged.fetch_add(1);
                }
            }
        } else {
            state.calls.fetch_add(1);
        }
        if constexpr (std::is_integral_v<TResult> && SecondIsText<TArgs...>()) {
            if (state.Fails(std::get<1>(std::tie(args...)))) {
                state.failures.fetch_add(1);
                return static_cast<TResult>(state.failError);
            }
        }
        const auto original = reinterpret_cast<TResult (*)(TArgs...)>(state.original.load());
        return original(args...);
    }
};

struct CHookable {
    const char* function;
    CHookState* state;
    void* hook;
};

// The function is named only for its type; its address is not used.
template <CFunctionName Function, typename TResult, typename... TArgs>
CHookable Hookable(TResult (*)(TArgs...)) {
    using Hook = CHook<Function, TResult, TArgs...>;
    return {Function.text, &Hook::state, reinterpret_cast<void*>(&Hook::Call)};
}

// The functions that can be hooked: a function of the program's imports
// needs one line here.
const CHookable* FindHookable(const char* function) {
    static const std::array hookables{
        Hookable<"RegCreateKeyExW">(&::RegCreateKeyExW),
        Hookable<"RegSetValueExW">(&::RegSetValueExW),
        Hookable<"RegCloseKey">(&::RegCloseKey),
        Hookable<"SystemParametersInfoW">(&::SystemParametersInfoW),
        Hookable<"CreateFileW">(&::CreateFileW),
        Hookable<"ReadFile">(&::ReadFile),
        Hookable<"GetFileAttributesW">(&::GetFileAttributesW),
    };
    const auto found = std::find_if(hookables.begin(), hookables.end(),
                                    [&](const CHookable& item) { return std::strcmp(item.function, function) == 0; });
    return found == hookables.end() ? nullptr : &*found;
}

// Points the slot at the hook; the slot's page is read-only once the loader
// has filled it in.
DWORD Redirect(void** slot, void* hook) {
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection)) {
        return GetLastError();
    }
    InterlockedExchangePointer(slot, hook);
    VirtualProtect(slot, sizeof(void*), protection, &protection);
    return ERROR_SUCCESS;
}

} // namespace

} // namespace kirva::probe

extern "C" __declspec(dllexport) DWORD WINAPI KirvaProbeHookImport(void* parameter) {
    using namespace kirva::probe;
    CHookRequest& request = *static_cast<CHookRequest*>(parameter);
    request.function[std::size(request.function) - 1] = '\0';
    const CHookable* hookable = FindHookable(request.function);
    if (hookable == nullptr) {
        return ERROR_NOT_SUPPORTED;
    }
    const kirva::wine::CImportSlot import = kirva::wine::FindImportSlot(request.function);
    if (import.slot == nullptr) {
        return ERROR_PROC_NOT_FOUND;
    }
    CHookState& state = *hookable->state;
    // A count-only request leaves a rule set earlier in place.
    if (request.failByName) {
        state.SetRule(request);
    }
    if (*import.slot != hookable->hook) {
        state.original.store(*import.slot);
        if (const DWORD error = Redirect(import.slot, hookable->hook); error != ERROR_SUCCESS) {
            return error;
        }
    }
    std::strncpy(request.dll, import.dll, std::size(request.dll) - 1);
    request.callsAddress = reinterpret_cast<std::uintptr_t>(&state.calls);
    request.failuresAddress = reinterpret_cast<std::uintptr_t>(&state.failures);
    request.flaggedAddress = reinterpret_cast<std::uintptr_t>(&state.flagged);
    return ERROR_SUCCESS;
}
