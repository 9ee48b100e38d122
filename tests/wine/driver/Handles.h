#pragma once

// Move-only owners for the OS handles the driver opens, so that every handle
// is released on every path, including a failed check that unwinds a case.

#include <windows.h>

#include <utility>

namespace kirva::wine {

template <typename T, typename Traits>
class CUniqueHandle {
public:
    CUniqueHandle() = default;
    explicit CUniqueHandle(T value) : mValue(value) {}
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;
    CUniqueHandle(CUniqueHandle&& other) noexcept : mValue(std::exchange(other.mValue, Traits::Invalid())) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            mValue = std::exchange(other.mValue, Traits::Invalid());
        }
        return *this;
    }
    ~CUniqueHandle() { Reset(); }

    [[nodiscard]] T Get() const { return mValue; }
    [[nodiscard]] bool IsValid() const { return mValue != Traits::Invalid(); }
    void Reset() {
        if (IsValid()) {
            Traits::Close(mValue);
        }
        mValue = Traits::Invalid();
    }

private:
    T mValue = Traits::Invalid();
};

struct KernelHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
using CHandle = CUniqueHandle<HANDLE, KernelHandleTraits>;

struct RegKeyTraits {
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY h) { RegCloseKey(h); }
};
using CRegKey = CUniqueHandle<HKEY, RegKeyTraits>;

struct MemoryDcTraits {
    static HDC Invalid() { return nullptr; }
    static void Close(HDC h) { DeleteDC(h); }
};
using CMemoryDc = CUniqueHandle<HDC, MemoryDcTraits>;

struct GdiObjectTraits {
    static HGDIOBJ Invalid() { return nullptr; }
    static void Close(HGDIOBJ h) { DeleteObject(h); }
};
using CGdiObject = CUniqueHandle<HGDIOBJ, GdiObjectTraits>;

struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Close(HMODULE h) { FreeLibrary(h); }
};
using CModule = CUniqueHandle<HMODULE, ModuleTraits>;

// The screen's device context, as GetDC(NULL) hands it out.
class CScreenDc {
public:
    CScreenDc() : mDc(GetDC(nullptr)) {}
    CScreenDc(const CScreenDc&) = delete;
    CScreenDc& operator=(const CScreenDc&) = delete;
    ~CScreenDc() {
        if (mDc != nullptr) {
            ReleaseDC(nullptr, mDc);
        }
    }
    [[nodiscard]] HDC Get() const { return mDc; }

private:
    HDC mDc;
};

} // namespace kirva::wine
