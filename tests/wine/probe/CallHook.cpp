// How the driver's calls reach the probe: a WH_CALLWNDPROC hook that the
// driver sets on the program's window thread. The system loads the probe into
// the program the first time that thread handles a sent message, and the hook
// runs each call there, when the thread takes sent messages, that is, between
// two pieces of its own work. The driver hands the calls over in the probe's
// own memory, with WriteProcessMemory and ReadProcessMemory.
//
// Nothing is started in the program from outside: under Wine, a thread that
// the driver creates in it (CreateRemoteThread) is started by the program on
// a signal, which may land while the program is inside the C library's
// allocator (in the middle of a paint, say); starting the thread allocates
// again, which deadlocks the process or corrupts its heap. Memory committed
// there from outside (VirtualAllocEx) is committed on the same kind of
// signal, so the calls travel in the probe's own memory instead.

#include <cstring>
#include <iterator>

#include "tests/wine/probe/ProbeCalls.h"

extern "C" __declspec(dllexport) kirva::probe::CCallArea KirvaProbeCallArea;
kirva::probe::CCallArea KirvaProbeCallArea{};

namespace {

using ProbeExport = DWORD(WINAPI*)(void* request);

HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

void Run(kirva::probe::CCallArea& call) {
    call.exportName[std::size(call.exportName) - 1] = '\0';
    // Only the probe's own exports are called, never another address.
    const auto probeExport = reinterpret_cast<ProbeExport>(
        reinterpret_cast<void*>(GetProcAddress(ThisModule(), call.exportName)));
    if (probeExport == nullptr || std::strncmp(call.exportName, "KirvaProbe", 10) != 0 ||
        std::strcmp(call.exportName, kirva::probe::kCallHook) == 0 ||
        std::strcmp(call.exportName, kirva::probe::kCallArea) == 0) {
        call.state = kirva::probe::kCallNoSuchExport;
        return;
    }
    call.result = probeExport(call.request);
    call.state = kirva::probe::kCallDone;
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK KirvaProbeCallHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT callMessage = RegisterWindowMessageW(kirva::probe::kCallMessage);
    if (code == HC_ACTION && lParam != 0 && callMessage != 0 &&
        reinterpret_cast<const CWPSTRUCT*>(lParam)->message == callMessage) {
        Run(KirvaProbeCallArea);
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
