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

struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) noexcept { ::CloseHandle(handle); }
};

struct FontHandleTraits {
    using Handle = HFONT;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { ::DeleteObject(handle); }
};

struct IconHandleTraits {
    using Handle = HICON;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { ::DestroyIcon(handle); }
};

// Mutex, process and thread handles, which are null when there is none
// (unlike file handles, whose failure value is INVALID_HANDLE_VALUE).
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { ::CloseHandle(handle); }
};

using CFileHandle = CUniqueHandle<FileHandleTraits>;
using CFontHandle = CUniqueHandle<FontHandleTraits>;
using CIconHandle = CUniqueHandle<IconHandleTraits>;
using CKernelHandle = CUniqueHandle<KernelHandleTraits>;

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
