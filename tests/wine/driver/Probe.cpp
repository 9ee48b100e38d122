#include "Probe.h"

#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Answering.h"
#include "Handles.h"
#include "Text.h"
#include "tests/wine/probe/ProbeCalls.h"

namespace kirva::wine {

namespace {

constexpr wchar_t kProbeFileName[] = L"kirva_probe.dll";

std::string ErrorText(const std::string& what, DWORD error) {
    return what + " failed with error " + std::to_string(error);
}

// The probe is built beside the driver.
std::wstring ProbePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            throw std::runtime_error(ErrorText("GetModuleFileNameW", GetLastError()));
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1) + kProbeFileName;
}

// The probe mapped into the driver as well, without running its start-up code
// or loading its imports: the hook is set by its address here, and the system
// loads the probe by the module's file name into the target.
HMODULE LocalProbe() {
    static const CModuleHandle local(LoadLibraryExW(ProbePath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    if (!local) {
        throw std::runtime_error(ErrorText("LoadLibraryExW of " + Utf8(ProbePath()), GetLastError()));
    }
    return local.Get();
}

struct CWindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<CWindowSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search.processId && IsWindowVisible(window) != FALSE) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// A shown window of the process: the main window or a box of it, both on the
// thread that runs the program's window work.
HWND ShownWindowOf(HANDLE process) {
    CWindowSearch search{GetProcessId(process), nullptr};
    EnumWindows(&FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        throw std::runtime_error("the target shows no window whose thread could take the probe's calls");
    }
    return search.found;
}

// Sets the probe's hook on the thread once; the hooks stay until the driver
// ends, as the probe stays in the target.
void HookThread(DWORD threadId) {
    static std::map<DWORD, CWindowsHook> hooks;
    if (hooks.contains(threadId)) {
        return;
    }
    const auto hook = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(LocalProbe(), probe::kCallHook)));
    if (hook == nullptr) {
        throw std::runtime_error(Utf8(kProbeFileName) + " has no export " + probe::kCallHook);
    }
    CWindowsHook handle(SetWindowsHookExW(WH_CALLWNDPROC, hook, LocalProbe(), threadId));
    if (!handle) {
        throw std::runtime_error(ErrorText("SetWindowsHookExW on the target's window thread", GetLastError()));
    }
    hooks.emplace(threadId, std::move(handle));
}

// The load address of a DLL in the process, by its file name.
std::optional<std::uintptr_t> RemoteModuleBase(HANDLE process, const wchar_t* fileName) {
    std::vector<HMODULE> modules(1024);
    DWORD needed = 0;
    if (!EnumProcessModulesEx(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed,
                              LIST_MODULES_ALL)) {
        throw std::runtime_error(ErrorText("EnumProcessModulesEx", GetLastError()));
    }
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (HMODULE module : modules) {
        wchar_t name[MAX_PATH] = {};
        GetModuleBaseNameW(process, module, name, MAX_PATH);
        if (EqualsNoCase(name, fileName)) {
            return reinterpret_cast<std::uintptr_t>(module);
        }
    }
    return std::nullopt;
}

// Where the probe's call area lies in the process. The probe is loaded there
// when the hooked thread first handles a sent message.
std::uintptr_t RemoteCallArea(HANDLE process, HWND window) {
    std::optional<std::uintptr_t> base = RemoteModuleBase(process, kProbeFileName);
    if (!base) {
        if (!SendAndRecord(window, WM_NULL, 0, 0)) {
            throw std::runtime_error("the target's window did not answer while " + Utf8(kProbeFileName) +
                                     " was to be loaded");
        }
        base = RemoteModuleBase(process, kProbeFileName);
    }
    if (!base) {
        throw std::runtime_error("the window hook did not load " + Utf8(kProbeFileName) + " into the target");
    }
    HMODULE local = LocalProbe();
    const auto area = reinterpret_cast<std::uintptr_t>(
        reinterpret_cast<void*>(GetProcAddress(local, probe::kCallArea)));
    if (area == 0) {
        throw std::runtime_error(Utf8(kProbeFileName) + " has no export " + probe::kCallArea);
    }
    return *base + (area - reinterpret_cast<std::uintptr_t>(local));
}

void WriteRemote(HANDLE process, std::uintptr_t address, const void* data, std::size_t size) {
    SIZE_T written = 0;
    if (!WriteProcessMemory(process, reinterpret_cast<LPVOID>(address), data, size, &written) || written != size) {
        throw std::runtime_error(ErrorText("WriteProcessMemory at " + std::to_string(address), GetLastError()));
    }
}

} // namespace

DWORD CallProbe(HANDLE process, const char* exportName, void* request, std::size_t size) {
    probe::CCallArea call{};
    const std::string name = exportName;
    if (name.size() >= std::size(call.exportName) || size > sizeof(call.request)) {
        throw std::runtime_error("the call " + name + " does not fit the probe's call area");
    }
    HWND window = ShownWindowOf(process);
    HookThread(GetWindowThreadProcessId(window, nullptr));
    const std::uintptr_t area = RemoteCallArea(process, window);

    std::copy(name.begin(), name.end(), call.exportName);
    std::memcpy(call.request, request, size);
    WriteRemote(process, area, &call, offsetof(probe::CCallArea, request) + size);
    static const UINT callMessage = RegisterWindowMessageW(probe::kCallMessage);
    if (!SendAndRecord(window, callMessage, 0, 0)) {
        throw std::runtime_error(name + ": the target's window did not answer the probe's call");
    }
    ReadRemote(process, area, &call, offsetof(probe::CCallArea, request) + size);
    switch (call.state) {
    case probe::kCallDone: break;
    case probe::kCallNoSuchExport: throw std::runtime_error(Utf8(kProbeFileName) + " has no export " + name);
    default: throw std::runtime_error(name + ": the probe's hook did not run in the target");
    }
    std::memcpy(request, call.request, size);
    return call.result;
}

void ReadRemote(HANDLE process, std::uintptr_t address, void* data, std::size_t size) {
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), data, size, &read) || read != size) {
        throw std::runtime_error(ErrorText("ReadProcessMemory at " + std::to_string(address), GetLastError()));
    }
}

} // namespace kirva::wine
