#pragma once

// Move-only owners of the handles that only the test driver opens: registry
// keys it reads back, GDI objects and memory DCs of its screen captures, the
// probe DLL it loads, and memory it commits in the tool's process. They are
// built on the tool's own handle template and traits; the tool's own handle
// types (files, processes and threads, the screen's DC...) come with it.

#include <utility>

#include "host/win32/CWinHandle.h"

namespace kirva::wine {

using CRegistryKey = CUniqueHandle<NullHandleTraits<HKEY, &::RegCloseKey>>;
// Bitmaps, brushes and other GDI objects made by Create... functions.
using CGdiObject = CUniqueHandle<NullHandleTraits<HGDIOBJ, &::DeleteObject>>;
// A device context made by CreateCompatibleDC.
using CMemoryDC = CUniqueHandle<NullHandleTraits<HDC, &::DeleteDC>>;
using CModuleHandle = CUniqueHandle<NullHandleTraits<HMODULE, &::FreeLibrary>>;
using CWindowsHook = CUniqueHandle<NullHandleTraits<HHOOK, &::UnhookWindowsHookEx>>;

// Memory committed in another process by VirtualAllocEx, released there when
// the object goes. It does not own the process handle, which must outlive it.
class CRemoteMemory {
public:
    CRemoteMemory() noexcept = default;
    CRemoteMemory(HANDLE process, void* address) noexcept : mProcess(process), mAddress(address) {}
    CRemoteMemory(const CRemoteMemory&) = delete;
    CRemoteMemory& operator=(const CRemoteMemory&) = delete;
    CRemoteMemory(CRemoteMemory&& other) noexcept
        : mProcess(other.mProcess), mAddress(std::exchange(other.mAddress, nullptr)) {}
    CRemoteMemory& operator=(CRemoteMemory&& other) noexcept {
        if (this != &other) {
            Reset();
            mProcess = other.mProcess;
            mAddress = std::exchange(other.mAddress, nullptr);
        }
        return *this;
    }
    ~CRemoteMemory() { Reset(); }

    void* Get() const noexcept { return mAddress; }
    explicit operator bool() const noexcept { return mAddress != nullptr; }

    // Gives the memory up without releasing it, e.g. while a thread of the
    // other process may still be using it.
    void* Release() noexcept { return std::exchange(mAddress, nullptr); }

    void Reset() noexcept {
        if (void* old = std::exchange(mAddress, nullptr); old != nullptr) {
            ::VirtualFreeEx(mProcess, old, 0, MEM_RELEASE);
        }
    }

private:
    HANDLE mProcess = nullptr;
    void* mAddress = nullptr;
};

} // namespace kirva::wine
