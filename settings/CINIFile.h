#pragma once

// The settings file reader: key = value lines read into a table whose keys
// compare without regard to letter case (A to Z). No operation shows a message
// or throws to its caller: a failed load yields false and a failed look-up the
// empty text.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/CHostServices.h"

namespace kirva {

class CINIFile {
public:
    explicit CINIFile(CHostServices& host);

    // Reads the file at strFilename and adds its entries to those already held.
    // True when the file was read; false when it is missing or reading failed.
    bool ReadINIFile(const std::u16string& strFilename);

    // The value stored under strKey (letter case ignored), or the empty text.
    std::u16string Value(std::u16string_view strKey) const;

    // Reads the file of the last successful load again if its modification
    // time has changed. True only when it changed and the new read succeeded.
    bool ReloadIfModified();

private:
    // Transparent, so that a look-up by a view builds no key text.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view key) const noexcept;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const noexcept;
    };

    // Stores value under strKey, replacing an entry of the same key.
    void Store(std::u16string_view strKey, std::u16string_view value);

    CHostServices& mHost;
    std::unordered_map<std::u16string, std::u16string, KeyHash, KeyEqual> mItems;
    HostFileTime mFileTime = 0;
    std::u16string mFileName;
};

// Splits settings text into its entries and hands each key and value to store,
// in file order. Lines end at CR LF or a lone CR; a lone LF is an ordinary
// character. Only the space U+0020 is trimmed.
void ParseINIText(std::u16string_view text,
                  const std::function<void(std::u16string_view strKey, std::u16string_view value)>& store);

} // namespace kirva
