#pragma once

// Reading and preparing the current user's registry, and whole-hive
// snapshots of HKEY_CURRENT_USER to prove what a run did and did not write.
// Values are compared by type and exact data bytes, so an empty REG_SZ of 0
// bytes and one holding a lone NUL are told apart.

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kirva::wine {

struct CRegValue {
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> data;

    bool operator==(const CRegValue&) const = default;
};

// REG_SZ data of a text: its UTF-16 units, and a NUL unless withNul is false.
CRegValue RegSz(std::wstring_view text, bool withNul = true);
CRegValue RegDword(DWORD value);
// "REG_SZ 20 bytes "C:\a.cur\0"", "REG_DWORD 4 bytes 0", for reports.
std::wstring DescribeValue(const std::optional<CRegValue>& value);

bool KeyExists(const std::wstring& subKey);
// The value under HKCU\subKey; nullopt when the key or the value is missing.
std::optional<CRegValue> ReadValue(const std::wstring& subKey, const std::wstring& name);

// Preparing a registry state before the program runs. These throw
// std::runtime_error on failure: a case cannot go on without its set-up.
void WriteValue(const std::wstring& subKey, const std::wstring& name, const CRegValue& value);
void DeleteKeyTree(const std::wstring& subKey);
// Replaces HKCU\subKey and all below it by a new, empty volatile key, which
// refuses a non-volatile key below it (error 1021). Every Wine process creates
// HKCU\Control Panel\International as it starts (its locale set-up), and the
// session's own processes are still starting when a case begins: one that
// starts between the deletion and the creation brings back an ordinary key,
// which the creation would merely open. So the two are repeated until the
// volatile key is one this call created.
void ReplaceWithVolatileKey(const std::wstring& subKey);

// Every key and value below HKEY_CURRENT_USER. Paths and names are keyed
// case-insensitively (upper-cased), as the registry compares them.
struct CRegSnapshot {
    struct CKey {
        std::wstring path;
        std::map<std::wstring, std::pair<std::wstring, CRegValue>> values;
    };
    std::map<std::wstring, CKey> keys;
};

CRegSnapshot SnapshotCurrentUser();

struct CRegChange {
    std::wstring keyPath;
    std::wstring valueName; // empty with isKeyChange for a key added or removed
    bool isKeyChange = false;
    std::wstring description;
};

// Differences between two snapshots, leaving out the keys below any of
// ignoredKeys (and the keys themselves).
std::vector<CRegChange> DiffSnapshots(const CRegSnapshot& before, const CRegSnapshot& after,
                                      const std::vector<std::wstring>& ignoredKeys);

// Wine keeps session state of its own under this volatile key of HKCU.
inline constexpr wchar_t kWineSessionKey[] = L"Software\\Wine\\Temporary System Parameters";

// A text dump of the snapshot, one line per value, for looking at by hand.
std::wstring DumpSnapshot(const CRegSnapshot& snapshot);

} // namespace kirva::wine
