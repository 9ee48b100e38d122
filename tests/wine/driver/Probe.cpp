#include "Probe.h"

#include <psapi.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Handles.h"
#include "Text.h"

namespace kirva::wine {

namespace {

constexpr wchar_t kProbeFileName[] = L"kirva_probe.dll";
constexpr DWORD kRemoteThreadTimeoutMs = 5000;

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

// Runs start(parameter) on a new thread of the process and returns the
// thread's exit code once it has ended.
DWORD RunRemoteThread(HANDLE process, std::uintptr_t start, CRemoteMemory& parameter, const std::string& what) {
    CKernelHandle thread(CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(start),
                                            parameter.Get(), 0, nullptr));
    if (!thread) {
        throw std::runtime_error(ErrorText("CreateRemoteThread for " + what, GetLastError()));
    }
    if (WaitForSingleObject(thread.Get(), kRemoteThreadTimeoutMs) != WAIT_OBJECT_0) {
        // The thread may still be using its parameter: leave it in place.
        parameter.Release();
        throw std::runtime_error(what + " in the target did not finish within 5 s");
    }
    DWORD code = 0;
    GetExitCodeThread(thread.Get(), &code);
    return code;
}

std::uintptr_t RemoteProcAddress(HANDLE process, const wchar_t* dll, const char* function) {
    HMODULE local = GetModuleHandleW(dll);
    const auto address = reinterpret_cast<std::uintptr_t>(reinterpret_cast<void*>(GetProcAddress(local, function)));
    const std::optional<std::uintptr_t> remote = RemoteModuleBase(process, dll);
    if (local == nullptr || address == 0 || !remote) {
        throw std::runtime_error("no " + std::string(function) + " of " + Utf8(dll) + " in the driver or the target");
    }
    return *remote + (address - reinterpret_cast<std::uintptr_t>(local));
}

// The probe's load address in the process, where it is loaded on first use.
std::uintptr_t LoadProbe(HANDLE process) {
    if (const std::optional<std::uintptr_t> base = RemoteModuleBase(process, kProbeFileName)) {
        return *base;
    }
    const std::wstring path = ProbePath();
    CRemoteMemory remotePath = CopyToRemote(process, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    RunRemoteThread(process, RemoteProcAddress(process, L"kernel32.dll", "LoadLibraryW"), remotePath, "LoadLibraryW");
    // The thread's exit code holds only the low half of the module handle,
    // so the module is looked up again instead.
    if (const std::optional<std::uintptr_t> base = RemoteModuleBase(process, kProbeFileName)) {
        return *base;
    }
    throw std::runtime_error("LoadLibraryW in the target did not load " + Utf8(path));
}

// Where an export lies in the probe, counted from its load address. The probe
// is mapped into the driver as well, without running its start-up code or
// loading its imports, only to read its export table.
std::uintptr_t ExportOffset(const char* exportName) {
    static const CModuleHandle local(LoadLibraryExW(ProbePath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    if (!local) {
        throw std::runtime_error(ErrorText("LoadLibraryExW of " + Utf8(ProbePath()), GetLastError()));
    }
    const auto address = reinterpret_cast<std::uintptr_t>(
        reinterpret_cast<void*>(GetProcAddress(local.Get(), exportName)));
    if (address == 0) {
        throw std::runtime_error(Utf8(kProbeFileName) + " has no export " + exportName);
    }
    return address - reinterpret_cast<std::uintptr_t>(local.Get());
}

} // namespace

DWORD CallProbe(HANDLE process, const char* exportName, void* request, std::size_t size) {
    const std::uintptr_t start = LoadProbe(process) + ExportOffset(exportName);
    CRemoteMemory remoteRequest = CopyToRemote(process, request, size);
    const DWORD code = RunRemoteThread(process, start, remoteRequest, exportName);
    ReadRemote(process, reinterpret_cast<std::uintptr_t>(remoteRequest.Get()), request, size);
    return code;
}

void ReadRemote(HANDLE process, std::uintptr_t address, void* data, std::size_t size) {
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), data, size, &read) || read != size) {
        throw std::runtime_error(ErrorText("ReadProcessMemory at " + std::to_string(address), GetLastError()));
    }
}

} // namespace kirva::wine
