#include "Probe.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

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

CRemoteMemory CopyToRemote(HANDLE process, const void* data, std::size_t size) {
    CRemoteMemory memory(process, VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!memory) {
        throw std::runtime_error(ErrorText("VirtualAllocEx", GetLastError()));
    }
    SIZE_T written = 0;
    if (!WriteProcessMemory(process, memory.Get(), data, size, &written) || written != size) {
        throw std::runtime_error(ErrorText("WriteProcessMemory", GetLastError()));
    }
    return memory;
}

} // namespace

DWORD CallProbe(HANDLE process, const char* exportName, void* request, std::size_t size) {
    HWND window = ShownWindowOf(process);
    HookThread(GetWindowThreadProcessId(window, nullptr));

    CRemoteMemory remoteRequest = CopyToRemote(process, request, size);
    probe::CProbeCall call{};
    const std::string name = exportName;
    if (name.size() >= std::size(call.exportName)) {
        throw std::runtime_error("the export name " + name + " is too long for the probe");
    }
    std::copy(name.begin(), name.end(), call.exportName);
    call.request = reinterpret_cast<std::uintptr_t>(remoteRequest.Get());
    CRemoteMemory remoteCall = CopyToRemote(process, &call, sizeof(call));

    static const UINT callMessage = RegisterWindowMessageW(probe::kCallMessage);
    if (!SendAndRecord(window, callMessage, 0, reinterpret_cast<LPARAM>(remoteCall.Get()))) {
        // The hook may still run the call later: leave its memory in place.
        remoteRequest.Release();
        remoteCall.Release();
        throw std::runtime_error(std::string(exportName) + ": the target's window did not answer the probe's call");
    }
    ReadRemote(process, reinterpret_cast<std::uintptr_t>(remoteCall.Get()), &call, sizeof(call));
    switch (call.state) {
    case probe::kCallDone: break;
    case probe::kCallNoSuchExport: throw std::runtime_error(Utf8(kProbeFileName) + " has no export " + exportName);
    default:
        throw std::runtime_error(std::string(exportName) + ": the probe's hook did not run in the target (" +
                                 Utf8(kProbeFileName) + " not loaded there)");
    }
    ReadRemote(process, reinterpret_cast<std::uintptr_t>(remoteRequest.Get()), request, size);
    return call.result;
}

void ReadRemote(HANDLE process, std::uintptr_t address, void* data, std::size_t size) {
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), data, size, &read) || read != size) {
        throw std::runtime_error(ErrorText("ReadProcessMemory at " + std::to_string(address), GetLastError()));
    }
}

} // namespace kirva::wine
