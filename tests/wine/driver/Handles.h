#pragma once

// Move-only owners for the OS handles the driver opens, so that every handle
// is released on every path, including a failed check that unwinds a case.

#include <windows.h>

#include <utility>

namespace kirva::wine {

// Owns a handle of type T, which is null when there is none, and releases it
// with Close.
template <typename T, auto Close>
class CUniqueHandle {
public:
    CUniqueHandle() = default;
    explicit CUniqueHandle(T value) : mValue(value) {}
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;
    CUniqueHandle(CUniqueHandle&& other) noexcept : mValue(std::exchange(other.mValue, nullptr)) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            mValue = std::exchange(other.mValue, nullptr);
        }
        return *this;
    }
    ~CUniqueHandle() { Reset(); }

    [[nodiscard]] T Get() const { return mValue; }
    [[nodiscard]] bool IsValid() const { return mValue != nullptr; }
    void Reset() {
        if (IsValid()) {
            Close(mValue);
        }
        mValue = nullptr;
    }

private:
    T mValue = nullptr;
};

using CHandle = CUniqueHandle<HANDLE, &CloseHandle>;
using CRegKey = CUniqueHandle<HKEY, &RegCloseKey>;
using CMemoryDc = CUniqueHandle<HDC, &DeleteDC>;
using CGdiObject = CUniqueHandle<HGDIOBJ, &DeleteObject>;
using CModule = CUniqueHandle<HMODULE, &FreeLibrary>;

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
