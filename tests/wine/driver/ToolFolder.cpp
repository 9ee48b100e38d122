#include "ToolFolder.h"

#include <stdexcept>
#include <string>

#include "Text.h"
#include "host/win32/CWinHandle.h"

namespace kirva::wine {

namespace {

constexpr UINT kJapaneseCodePage = 932;

void WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    const CFileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        throw std::runtime_error("cannot create " + Utf8(path) + ": error " + std::to_string(GetLastError()));
    }
    DWORD written = 0;
    const bool ok = WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    if (!ok) {
        throw std::runtime_error("cannot write " + Utf8(path));
    }
}

std::wstring ParentOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

} // namespace

std::string ToCodePage932(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    BOOL lossy = FALSE;
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(kJapaneseCodePage, WC_NO_BEST_FIT_CHARS, text.c_str(), length, nullptr, 0,
                                         nullptr, &lossy);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(kJapaneseCodePage, WC_NO_BEST_FIT_CHARS, text.c_str(), length, bytes.data(), size, nullptr,
                        &lossy);
    if (lossy) {
        throw std::runtime_error("settings text not representable in code page 932: " + Utf8(text));
    }
    return bytes;
}

void CreateDirectories(const std::wstring& path) {
    if (path.empty() || (path.size() == 2 && path[1] == L':')) {
        return;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return;
    }
    CreateDirectories(ParentOf(path));
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        throw std::runtime_error("cannot create directory " + Utf8(path) + ": error " + std::to_string(GetLastError()));
    }
}

CToolFolder::CToolFolder(std::wstring dir, const std::wstring& builtExe, const std::wstring& exeName)
    : mDir(std::move(dir)), mExeName(exeName) {
    CreateDirectories(mDir + L"\\data");
    AddExeCopy(exeName, builtExe);
}

void CToolFolder::AddExeCopy(const std::wstring& exeName, const std::wstring& builtExe) const {
    const std::wstring target = mDir + L"\\" + exeName;
    if (!CopyFileW(builtExe.c_str(), target.c_str(), FALSE)) {
        throw std::runtime_error("cannot copy " + Utf8(builtExe) + " to " + Utf8(target) + ": error " +
                                 std::to_string(GetLastError()));
    }
}

void CToolFolder::WriteSettings(const std::wstring& fileName, const std::wstring& text) const {
    WriteWholeFile(DataPath(fileName), ToCodePage932(text));
}

void CToolFolder::WriteSettingsBytes(const std::wstring& fileName, const std::string& bytes) const {
    WriteWholeFile(DataPath(fileName), bytes);
}

void CToolFolder::AddPointerFile(const std::wstring& relative) const {
    const std::wstring path = DataPath(relative);
    CreateDirectories(ParentOf(path));
    WriteWholeFile(path, "placeholder pointer file: the tool only tests that it exists\r\n");
}

void CToolFolder::AddDataDirectory(const std::wstring& relative) const { CreateDirectories(DataPath(relative)); }

void CToolFolder::SetAttributes(const std::wstring& relative, DWORD attributes) const {
    if (!SetFileAttributesW(DataPath(relative).c_str(), attributes)) {
        throw std::runtime_error("cannot set attributes of " + Utf8(DataPath(relative)));
    }
}

} // namespace kirva::wine
