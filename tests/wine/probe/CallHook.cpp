// How the driver's calls reach the probe: a WH_CALLWNDPROC hook that the
// driver sets on the program's window thread. The system loads the probe into
// the program the first time that thread handles a sent message, and the hook
// runs each call there, when the thread takes sent messages, that is, between
// two pieces of its own work.
//
// A thread the driver would start in the program (CreateRemoteThread) is no
// safe way in under Wine: its creation is handed to the program by a signal
// that may land while the program is inside the C library's allocator (in the
// middle of a paint, say), and starting the thread allocates again, which
// deadlocks the process or corrupts its heap.

#include <cstring>
#include <iterator>

#include "tests/wine/probe/ProbeCalls.h"

namespace {

using ProbeExport = DWORD(WINAPI*)(void* request);

HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

void Run(kirva::probe::CProbeCall& call) {
    call.exportName[std::size(call.exportName) - 1] = '\0';
    // Only the probe's own exports are called, never another address.
    const auto probeExport = reinterpret_cast<ProbeExport>(
        reinterpret_cast<void*>(GetProcAddress(ThisModule(), call.exportName)));
    if (probeExport == nullptr || std::strncmp(call.exportName, "KirvaProbe", 10) != 0) {
        call.state = kirva::probe::kCallNoSuchExport;
        return;
    }
    call.result = probeExport(reinterpret_cast<void*>(static_cast<std::uintptr_t>(call.request)));
    call.state = kirva::probe::kCallDone;
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK KirvaProbeCallHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT callMessage = RegisterWindowMessageW(kirva::probe::kCallMessage);
    if (code == HC_ACTION && lParam != 0) {
        const auto& message = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (callMessage != 0 && message.message == callMessage && message.lParam != 0) {
            Run(*reinterpret_cast<kirva::probe::CProbeCall*>(message.lParam));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        // The import hooks point into the probe, so it must stay loaded even
        // once the driver's hook is gone.
        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(instance), &pinned);
    }
    return TRUE;
}
