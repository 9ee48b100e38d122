#pragma once

// What a planted DLL does when a process loads it: it writes a marker file
// named after itself into C:\kirva\planted, holding the path of the process
// that loaded it. A test then sees from outside whether the plant ran.

#include <windows.h>

namespace kirva::plant {

inline void WriteMarker(const wchar_t* dllName) {
    CreateDirectoryW(L"C:\\kirva", nullptr);
    CreateDirectoryW(L"C:\\kirva\\planted", nullptr);
    wchar_t markerPath[MAX_PATH] = L"C:\\kirva\\planted\\";
    lstrcatW(markerPath, dllName);
    lstrcatW(markerPath, L".ran");
    wchar_t process[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, process, MAX_PATH);
    const HANDLE marker = CreateFileW(markerPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(marker, process, static_cast<DWORD>(length * sizeof(wchar_t)), &written, nullptr);
    WriteFile(marker, L"\r\n", static_cast<DWORD>(2 * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(marker);
}

} // namespace kirva::plant
