#pragma once

// Move-only owners of Win32 handles. Copying is deleted: two owners of one
// handle would close it twice.

#include <utility>

#include "host/win32/MWinAPI.h"

namespace kirva {

template <typename Traits>
class CUniqueHandle {
public:
    using Handle = typename Traits::Handle;

    CUniqueHandle() noexcept = default;
    explicit CUniqueHandle(Handle handle) noexcept : mHandle(handle) {}
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;
    CUniqueHandle(CUniqueHandle&& other) noexcept : mHandle(other.Release()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    ~CUniqueHandle() { Reset(); }

    Handle Get() const noexcept { return mHandle; }
    explicit operator bool() const noexcept { return mHandle != Traits::Invalid(); }

    // Gives the handle up without closing it.
    Handle Release() noexcept { return std::exchange(mHandle, Traits::Invalid()); }

    // Closes the handle held, if any, and takes handle in its place.
    void Reset(Handle handle = Traits::Invalid()) noexcept {
        const Handle old = std::exchange(mHandle, handle);
        if (old != Traits::Invalid()) {
            Traits::Close(old);
        }
    }

private:
    Handle mHandle = Traits::Invalid();
};

// The traits of a handle type whose "none" is null and that close gives back
// (CloseHandle, DeleteObject and the like). What close returns is not looked
// at: an owner that goes has nothing left to do when it fails.
template <typename HandleType, auto CloseFunction>
struct NullHandleTraits {
    using Handle = HandleType;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { static_cast<void>(CloseFunction(handle)); }
};

// File handles fail as INVALID_HANDLE_VALUE, not null.
struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) noexcept { ::CloseHandle(handle); }
};

using CFileHandle = CUniqueHandle<FileHandleTraits>;
using CFontHandle = CUniqueHandle<NullHandleTraits<HFONT, &::DeleteObject>>;
using CIconHandle = CUniqueHandle<NullHandleTraits<HICON, &::DestroyIcon>>;
using CModuleHandle = CUniqueHandle<NullHandleTraits<HMODULE, &::FreeLibrary>>;
// Mutex, process and thread handles.
using CKernelHandle = CUniqueHandle<NullHandleTraits<HANDLE, &::CloseHandle>>;

// A device context of a window (or of the whole screen for a null window),
// released when the object goes.
class CWindowDC {
public:
    explicit CWindowDC(HWND window) noexcept : mWindow(window), mDC(::GetDC(window)) {}
    CWindowDC(const CWindowDC&) = delete;
    CWindowDC& operator=(const CWindowDC&) = delete;
    ~CWindowDC() {
        if (mDC != nullptr) {
            ::ReleaseDC(mWindow, mDC);
        }
    }

    HDC Get() const noexcept { return mDC; }

private:
    HWND mWindow;
    HDC mDC;
};

} // namespace kirva
