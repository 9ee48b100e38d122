#include "Registry.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "Handles.h"
#include "Text.h"

namespace kirva::wine {

namespace {

// The registry treats Arrow and ARROW as one name. Folding the case keeps a mere change of
// spelling from showing up as one entry removed and another added.
std::wstring Upper(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring TypeName(DWORD type) {
    switch (type) {
    case REG_NONE: return L"REG_NONE";
    case REG_SZ: return L"REG_SZ";
    case REG_EXPAND_SZ: return L"REG_EXPAND_SZ";
    case REG_BINARY: return L"REG_BINARY";
    case REG_DWORD: return L"REG_DWORD";
    case REG_MULTI_SZ: return L"REG_MULTI_SZ";
    case REG_QWORD: return L"REG_QWORD";
    default: return L"type " + std::to_wstring(type);
    }
}

// Data whose size does not fit its type falls through to hex instead of being misread: a REG_DWORD
// holding the three bytes 1, 2 and 255 prints as 0102FF. Types without a readable form here, such
// as REG_QWORD, end there too.
std::wstring DataText(const CRegValue& value) {
    if (value.type == REG_DWORD && value.data.size() == 4) {
        DWORD number = 0;
        // Copied byte by byte because the vector's bytes need not be aligned for a DWORD. The
        // lowest byte comes first: 2A 00 00 00 gives 42.
        std::copy(value.data.begin(), value.data.end(), reinterpret_cast<std::uint8_t*>(&number));
        return std::to_wstring(number);
    }
    if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ) &&
        value.data.size() % 2 == 0) {
        std::wstring text(value.data.size() / 2, L'\0');
        std::copy(value.data.begin(), value.data.end(), reinterpret_cast<std::uint8_t*>(text.data()));
        return L"\"" + Visible(text) + L"\"";
    }
    std::wstring hex;
    for (const std::uint8_t byte : value.data) {
        wchar_t buffer[4];
        std::swprintf(buffer, 4, L"%02X", static_cast<unsigned>(byte));
        hex += buffer;
    }
    return hex;
}

CRegistryKey OpenKey(HKEY root, const std::wstring& subKey, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, access, &key) != ERROR_SUCCESS) {
        return {};
    }
    return CRegistryKey(key);
}

// Records the key's own values, then calls itself for each subkey. The caller keeps ownership of
// key. The path is relative to the root and empty for the root itself, so first-level children get
// their bare name with no leading backslash.
void SnapshotKey(HKEY key, const std::wstring& path, CRegSnapshot& snapshot) {
    CRegSnapshot::CKey& entry = snapshot.keys[Upper(path)];
    entry.path = path;
    DWORD subKeyCount = 0;
    DWORD maxSubKey = 0;
    DWORD valueCount = 0;
    DWORD maxValueName = 0;
    DWORD maxValueData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeyCount, &maxSubKey, nullptr, &valueCount, &maxValueName,
                     &maxValueData, nullptr, nullptr);
    for (DWORD i = 0; i < valueCount; ++i) {
        // The reported maximum leaves out the terminating NUL, which the call needs room for. With
        // a longest name of 5 the buffer holds 7; nameLength goes in as 7 and comes back as the
        // real length, so it must be set again for each value.
        std::wstring name(maxValueName + 2, L'\0');
        std::vector<std::uint8_t> data(maxValueData + 2);
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        // A value that has outgrown these buffers since the sizes were queried fails here and is
        // left out, and the walk goes on.
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS) {
            continue;
        }
        name.resize(nameLength);
        data.resize(dataSize);
        entry.values[Upper(name)] = {name, CRegValue{type, data}};
    }
    for (DWORD i = 0; i < subKeyCount; ++i) {
        std::wstring name(maxSubKey + 2, L'\0');
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            continue;
        }
        name.resize(nameLength);
        const std::wstring childPath = path.empty() ? name : path + L"\\" + name;
        // A subkey that cannot be opened is missing from the snapshot together with everything
        // below it. An opened one is closed again once its whole subtree has been walked.
        if (CRegistryKey child = OpenKey(key, name, KEY_READ); child) {
            SnapshotKey(child.Get(), childPath, snapshot);
        }
    }
}

// Expects upperPath in upper case already and folds only the ignored keys. The added backslash
// makes the match stop at a whole key name: ignoring Software\Wine covers Software\Wine\Fonts but
// not Software\WineX.
bool IsIgnored(const std::wstring& upperPath, const std::vector<std::wstring>& ignoredKeys) {
    return std::any_of(ignoredKeys.begin(), ignoredKeys.end(), [&](const std::wstring& ignored) {
        const std::wstring prefix = Upper(ignored);
        return upperPath == prefix || upperPath.starts_with(prefix + L"\\");
    });
}

} // namespace

// Sizes are in bytes, two for each UTF-16 unit, and the NUL is optional so that both stored forms
// can be built: OK takes 4 bytes without it and 6 with it.
CRegValue RegSz(std::wstring_view text, bool withNul) {
    CRegValue value{REG_SZ, {}};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    value.data.assign(bytes, bytes + text.size() * sizeof(wchar_t));
    if (withNul) {
        value.data.push_back(0);
        value.data.push_back(0);
    }
    return value;
}

CRegValue RegDword(DWORD number) {
    CRegValue value{REG_DWORD, std::vector<std::uint8_t>(4)};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(&number), 4, value.data.begin());
    return value;
}

// A REG_DWORD of 42 reads as REG_DWORD 4 bytes 42. The byte count makes a difference such as a
// missing terminator visible.
std::wstring DescribeValue(const std::optional<CRegValue>& value) {
    if (!value) {
        return L"(absent)";
    }
    return TypeName(value->type) + L" " + std::to_wstring(value->data.size()) + L" bytes " + DataText(*value);
}

bool KeyExists(const std::wstring& subKey) { return static_cast<bool>(OpenKey(HKEY_CURRENT_USER, subKey, KEY_READ)); }

std::optional<CRegValue> ReadValue(const std::wstring& subKey, const std::wstring& name) {
    CRegistryKey key = OpenKey(HKEY_CURRENT_USER, subKey, KEY_READ);
    if (!key) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer this call only reports the size, which the second call then fills. If the
    // value grows in between, the second call fails and the value is reported as absent.
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    CRegValue value{type, std::vector<std::uint8_t>(size)};
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, value.data.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.data.resize(size);
    return value;
}

void WriteValue(const std::wstring& subKey, const std::wstring& name, const CRegValue& value) {
    HKEY raw = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &raw, nullptr);
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error("RegCreateKeyExW failed for " + Utf8(subKey) + ": " + std::to_string(status));
    }
    // The owner takes the handle before the write, so the throw below still closes the key.
    CRegistryKey key(raw);
    status = RegSetValueExW(key.Get(), name.c_str(), 0, value.type, value.data.data(),
                            static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error("RegSetValueExW failed for " + Utf8(name) + ": " + std::to_string(status));
    }
}

void DeleteKeyTree(const std::wstring& subKey) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, subKey.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        throw std::runtime_error("RegDeleteTreeW failed for " + Utf8(subKey) + ": " + std::to_string(status));
    }
    // The key is normally gone by now, so the result is ignored; the check that follows decides
    // whether the deletion worked.
    RegDeleteKeyW(HKEY_CURRENT_USER, subKey.c_str());
    if (KeyExists(subKey)) {
        throw std::runtime_error("could not delete HKCU\\" + Utf8(subKey));
    }
}

void ReplaceWithVolatileKey(const std::wstring& subKey) {
    constexpr int kAttempts = 20;
    LSTATUS status = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        RegDeleteTreeW(HKEY_CURRENT_USER, subKey.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, subKey.c_str());
        HKEY raw = nullptr;
        DWORD disposition = 0;
        status = RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &raw, &disposition);
        if (status == ERROR_SUCCESS) {
            const CRegistryKey key(raw);
            if (disposition == REG_CREATED_NEW_KEY) {
                return;
            }
        }
    }
    throw std::runtime_error("could not replace HKCU\\" + Utf8(subKey) + " by a volatile key of its own in " +
                             std::to_string(kAttempts) + " attempts (last RegCreateKeyExW: " + std::to_string(status) +
                             ")");
}

CRegSnapshot SnapshotCurrentUser() {
    CRegSnapshot snapshot;
    SnapshotKey(HKEY_CURRENT_USER, L"", snapshot);
    return snapshot;
}

// The first pass walks the old keys and finds removed keys and all value changes in keys that
// survive. The second looks only at keys that are new, so no change is listed twice.
std::vector<CRegChange> DiffSnapshots(const CRegSnapshot& before, const CRegSnapshot& after,
                                      const std::vector<std::wstring>& ignoredKeys) {
    std::vector<CRegChange> changes;
    for (const auto& [upperPath, key] : before.keys) {
        if (IsIgnored(upperPath, ignoredKeys)) {
            continue;
        }
        const auto later = after.keys.find(upperPath);
        if (later == after.keys.end()) {
            // The values of a removed key are not listed one by one, unlike those of an added key
            // below. Its subkeys are entries of their own and get their own lines.
            changes.push_back({key.path, L"", true, L"key removed"});
            continue;
        }
        for (const auto& [upperName, named] : key.values) {
            const auto laterValue = later->second.values.find(upperName);
            if (laterValue == later->second.values.end()) {
                changes.push_back({key.path, named.first, false, L"value removed, was " + DescribeValue(named.second)});
            } else if (!(laterValue->second.second == named.second)) {
                changes.push_back({key.path, named.first, false,
                                   DescribeValue(named.second) + L" -> " + DescribeValue(laterValue->second.second)});
            }
        }
        for (const auto& [upperName, named] : later->second.values) {
            if (!key.values.contains(upperName)) {
                changes.push_back({key.path, named.first, false, L"value added, " + DescribeValue(named.second)});
            }
        }
    }
    for (const auto& [upperPath, key] : after.keys) {
        if (!IsIgnored(upperPath, ignoredKeys) && !before.keys.contains(upperPath)) {
            changes.push_back({key.path, L"", true, L"key added"});
            for (const auto& [upperName, named] : key.values) {
                changes.push_back({key.path, named.first, false, L"value added, " + DescribeValue(named.second)});
            }
        }
    }
    return changes;
}

std::wstring DumpSnapshot(const CRegSnapshot& snapshot) {
    std::wstring text;
    for (const auto& [upperPath, key] : snapshot.keys) {
        // The root's path is empty, so its heading ends right after the backslash.
        text += L"[HKCU\\" + key.path + L"]\n";
        for (const auto& [upperName, named] : key.values) {
            // A key's default value has an empty name and shows as a pair of quotes with nothing
            // between them.
            text += L"  \"" + named.first + L"\" = " + DescribeValue(named.second) + L"\n";
        }
    }
    return text;
}

} // namespace kirva::wine
