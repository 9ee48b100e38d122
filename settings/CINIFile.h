#pragma once

// The settings file reader: key = value lines read into a table whose keys
// compare without regard to letter case (A to Z). No operation shows a message
// or throws to its caller: a failed load yields false and a failed look-up the
// empty text.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/CHostServices.h"
#include "settings/CSettingsTable.h"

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
    // Reads the length bytes of file piece by piece and stores the entries of
    // their lines; closes file once the last piece is in. False when the file
    // ends early.
    bool StoreFile(std::unique_ptr<CHostFile>& file, std::size_t length);
    // Stores the entries of bytes: whole lines, the break of the last one
    // included or not.
    // runRoom is where a run's text is decoded.
    void StoreLines(std::span<const std::byte> bytes, std::span<char16_t> runRoom);

    CHostServices& mHost;
    CSettingsTable mItems;
    HostFileTime mFileTime = 0;
    std::u16string mFileName;
};

} // namespace kirva
