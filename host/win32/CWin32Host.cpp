#include "host/win32/CWin32Host.h"

#include <climits>
#include <cstddef>
#include <memory>
#include <utility>

#include "common/MErrors.h"
#include "common/MTexts.h"
#include "host/win32/CWin32File.h"
#include "host/win32/CWinHandle.h"
#include "host/win32/MWideText.h"
#include "host/win32/MWin32Error.h"

namespace kirva {

namespace {

// Past this many characters a module path cannot be: the system's own limit
// for a path is 32,767 characters.
constexpr std::size_t kModulePathLimit = 65536;

// The full path of the running executable, however long it is.
std::wstring ModulePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            ThrowLastWin32Error();
        }
        // A path that fills the buffer may have been cut short: try again
        // with more room.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        if (buffer.size() >= kModulePathLimit) {
            throw Win32Error(ERROR_INSUFFICIENT_BUFFER);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The position just past the directory part of a path (the last backslash).
std::size_t FileNameStart(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? 0 : separator + 1;
}

// A path for the file functions. A NUL inside the text would silently cut the
// path short, so such a path is refused as an invalid name.
std::wstring WidePath(std::u16string_view path) {
    if (path.find(u'\0') != std::u16string_view::npos) {
        throw Win32Error(ERROR_INVALID_NAME);
    }
    return ToWide(path);
}

WIN32_FILE_ATTRIBUTE_DATA FileAttributeData(std::u16string_view path) {
    const std::wstring widePath = WidePath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(widePath.c_str(), GetFileExInfoStandard, &data) == FALSE) {
        ThrowLastWin32Error();
    }
    return data;
}

// The text as a message box can show it whole. MessageBoxW takes
// NUL-terminated strings, so a NUL inside the text would end it there and the
// rest, the number line of an error box included, would never be seen. The
// other C0 control characters have no visible form of their own, so a path
// holding one would read as another path, one that may well exist. Each such
// character becomes U+FFFD, the character that stands for one that cannot be
// shown: one for one, so the text keeps its length, and unlike an escape such
// as "\0" it cannot be mistaken for a backslash of a path. TAB, LF and CR
// stay: the box expands tabs and breaks lines at CR LF.
std::wstring VisibleBoxText(std::u16string_view text) {
    std::wstring visible = ToWide(text);
    for (wchar_t& c : visible) {
        if (c < L' ' && c != L'\t' && c != L'\n' && c != L'\r') {
            c = L'\xFFFD';
        }
    }
    return visible;
}

std::uint64_t Combine(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32U) | low; }

// The HKEY that a host key stands for. A predefined root key comes as its
// 32-bit pattern and is sign-extended, as the Windows headers define it.
HKEY ToHkey(HostKey key) {
    if (key >= winapi::kPredefinedKeyFirst && key <= winapi::kPredefinedKeyLast) {
        const auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
        return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(pattern));
    }
    return reinterpret_cast<HKEY>(key);
}

} // namespace

std::u16string CWin32Host::AppDirectory() {
    const std::wstring path = ModulePath();
    const std::size_t nameStart = FileNameStart(path);
    std::wstring directory = path.substr(0, nameStart == 0 ? 0 : nameStart - 1);
    // A drive's root keeps its backslash: "C:" alone would mean the current
    // directory of drive C.
    if (!directory.empty() && directory.back() == L':') {
        directory += L'\\';
    }
    return FromWide(directory);
}

std::u16string CWin32Host::ExeBaseName() {
    const std::wstring path = ModulePath();
    std::wstring name = path.substr(FileNameStart(path));
    const std::size_t extension = name.find_last_of(L'.');
    if (extension != std::wstring::npos) {
        name.resize(extension);
    }
    return FromWide(name);
}

std::u16string CWin32Host::AppTitle() { return std::u16string(texts::kAppTitle); }

std::int32_t CWin32Host::ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption) {
    const std::wstring wideText = VisibleBoxText(text);
    const std::wstring wideCaption = VisibleBoxText(caption);
    const int button = ::MessageBoxW(mOwner, wideText.c_str(), wideCaption.c_str(), style);
    if (button == 0) {
        ThrowLastWin32Error();
    }
    return button;
}

bool CWin32Host::FileExists(std::u16string_view path) {
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos) {
        return false;
    }
    const std::wstring widePath = ToWide(path);
    const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    constexpr DWORD kNotAPlainFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (attributes & kNotAPlainFile) == 0;
}

std::unique_ptr<CHostFile> CWin32Host::OpenFileForRead(std::u16string_view path) {
    const std::wstring widePath = WidePath(path);
    CFileHandle file(::CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        ThrowLastWin32Error();
    }
    return std::make_unique<CWin32File>(std::move(file));
}

std::int32_t CWin32Host::FileLength(std::u16string_view path) {
    const WIN32_FILE_ATTRIBUTE_DATA data = FileAttributeData(path);
    const std::uint64_t size = Combine(data.nFileSizeHigh, data.nFileSizeLow);
    if (size > static_cast<std::uint64_t>(INT32_MAX)) {
        throw ErrOverflow();
    }
    return static_cast<std::int32_t>(size);
}

HostFileTime CWin32Host::FileModificationTime(std::u16string_view path) {
    const WIN32_FILE_ATTRIBUTE_DATA data = FileAttributeData(path);
    return Combine(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
}

std::size_t CWin32Host::DecodeAnsi(std::span<const std::byte> bytes, std::span<char16_t> text) {
    if (bytes.empty()) {
        return 0;
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw ErrOverflow();
    }
    // Decoded straight into the caller's room: wchar_t and char16_t are both
    // UTF-16 code units here. A code page that made more units than bytes
    // would fail here with ERROR_INSUFFICIENT_BUFFER, which no ANSI code page
    // does.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<int>(bytes.size()), reinterpret_cast<wchar_t*>(text.data()),
                                             static_cast<int>(std::min(text.size(), bytes.size())));
    if (length == 0) {
        ThrowLastWin32Error();
    }
    return static_cast<std::size_t>(length);
}

std::int32_t CWin32Host::CreateRegistryKey(HostKey key, std::u16string_view subKey, std::uint32_t reserved,
                                           std::u16string_view keyClass, std::uint32_t options,
                                           std::uint32_t samDesired, const HostSecurityAttributes& security,
                                           HostKey& result, std::uint32_t& disposition) {
    const std::wstring wideSubKey = ToWide(subKey);
    std::wstring wideClass = ToWide(keyClass);
    // No security descriptor: the key gets the default security of its parent.
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = security.bInheritHandle ? TRUE : FALSE;
    HKEY opened = nullptr;
    DWORD createdOrOpened = 0;
    const LSTATUS status = ::RegCreateKeyExW(ToHkey(key), wideSubKey.c_str(), reserved, wideClass.data(), options,
                                             samDesired, &attributes, &opened, &createdOrOpened);
    result = status == ERROR_SUCCESS ? reinterpret_cast<HostKey>(opened) : 0;
    disposition = createdOrOpened;
    return static_cast<std::int32_t>(status);
}

std::int32_t CWin32Host::SetRegistryValue(HostKey key, std::u16string_view valueName, std::uint32_t reserved,
                                          std::uint32_t type, std::span<const std::byte> data) {
    if (data.size() > MAXDWORD) {
        return static_cast<std::int32_t>(ERROR_INVALID_PARAMETER);
    }
    const std::wstring wideName = ToWide(valueName);
    const auto* bytes = reinterpret_cast<const BYTE*>(data.data());
    return static_cast<std::int32_t>(
        ::RegSetValueExW(ToHkey(key), wideName.c_str(), reserved, type, bytes, static_cast<DWORD>(data.size())));
}

std::int32_t CWin32Host::CloseRegistryKey(HostKey key) { return static_cast<std::int32_t>(::RegCloseKey(ToHkey(key))); }

std::int32_t CWin32Host::SetSystemParameter(std::uint32_t action, std::uint32_t uiParam, std::uint32_t* pvParam,
                                            std::uint32_t winIni) {
    return ::SystemParametersInfoW(action, uiParam, pvParam, winIni);
}

} // namespace kirva
