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
#include <vector>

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
    // Reads file piece by piece, storing each piece's whole lines before the
    // next is read; closes it once the last is in. False if it ends early.
    bool StoreFile(std::unique_ptr<CHostFile>& file, std::size_t length);
    // Stores and drops the lines at the front of pending whose break is known
    // whole (all once the file is read: last). clean: how many first bytes
    // hold no CR, returned for the bytes left. A line is decoded into lineText.
    std::size_t StoreLines(std::vector<std::byte>& pending, std::size_t clean, bool last, std::u16string& lineText);
    void StoreLine(std::span<const std::byte> line, std::u16string& lineText);
    // A line longer than a piece, first in pending up to next, decoded into
    // text of its own; its bytes go before its entry is built.
    void StoreLongLine(std::vector<std::byte>& pending, std::size_t lineLength, std::size_t next);

    CHostServices& mHost;
    CSettingsTable mItems;
    HostFileTime mFileTime = 0;
    std::u16string mFileName;
};

} // namespace kirva
