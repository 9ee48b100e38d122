#include "settings/CINIFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "settings/MSettingsLines.h"

namespace kirva {

namespace {

// Lines are decoded in runs of about this many bytes: few converter calls,
// and the decoded text of a run stays small.
constexpr std::size_t kRunBytes = std::size_t{64} * 1024U;

} // namespace

CINIFile::CINIFile(CHostServices& host) : mHost(host) {}

bool CINIFile::ReadINIFile(const std::u16string& strFilename) {
    // Nothing leaves this function: every failure, whether a host error or a
    // lack of memory, becomes false, and the caller decides what to tell the user.
    try {
        // Taken first because strFilename may be mFileName itself (a reload),
        // and so that setting the field at the end cannot fail.
        std::u16string fileName = strFilename;

        if (!mHost.FileExists(strFilename)) {
            return false;
        }

        std::vector<std::byte> bytes;
        {
            // The file is open only while its length is taken and its bytes are
            // read; the host file closes when it leaves this block, on a
            // failure as well.
            const std::unique_ptr<CHostFile> file = mHost.OpenFileForRead(strFilename);
            const std::int32_t length = mHost.FileLength(strFilename);
            if (length < 0) {
                return false; // no size a readable file can have
            }
            // A file of zero bytes is a valid settings file with no entries, so
            // it loads with success. It is neither read nor decoded: there is
            // nothing to read, and a code page converter may refuse empty input.
            // A file that has become shorter since its length was taken makes
            // the read fail, and so the load: its text would be cut off at an
            // arbitrary point, and half a settings file is no settings file.
            if (length > 0) {
                bytes = file->ReadFromStart(length);
            }
        }

        if (!bytes.empty()) {
            // Bytes that are not valid in the code page come out as the host's
            // converter makes them; since the lines are found in the bytes and
            // decoded on their own, a bad byte spoils only its own line.
            mItems.Reserve(bytes.size(), MaxEntryCount(bytes));
            std::vector<SettingsEntry> entries;
            CSettingsRuns runs(bytes, kRunBytes);
            SettingsRun run;
            while (runs.Next(run)) {
                if (run.bytes.empty()) {
                    continue; // an empty line
                }
                std::u16string& text = mItems.BeginRun();
                const std::size_t start = text.size();
                mHost.AppendAnsiAsUnicode(run.bytes, text);
                const std::u16string_view runText(text.data() + start, text.size() - start);
                SettingsEntry entry;
                if (run.oneLine) {
                    if (SplitEntry(runText, entry)) {
                        mItems.Store(entry.key, entry.value);
                    }
                } else {
                    entries.clear();
                    ForEachLine(runText, [&](std::u16string_view line) {
                        if (SplitEntry(line, entry)) {
                            entries.push_back(entry);
                        }
                    });
                    mItems.StoreAll(entries);
                }
                mItems.EndRun();
            }
            std::vector<std::byte>().swap(bytes); // the entries hold their own text
        }

        const HostFileTime fileTime = mHost.FileModificationTime(strFilename);
        mFileTime = fileTime;
        mFileName = std::move(fileName);
        return true;
    } catch (...) {
        return false;
    }
}

std::u16string CINIFile::Value(std::u16string_view strKey) const {
    try {
        const std::optional<std::u16string_view> value = mItems.Find(strKey);
        return value ? std::u16string(*value) : std::u16string();
    } catch (...) {
        return {};
    }
}

bool CINIFile::ReloadIfModified() {
    try {
        if (mFileName.empty()) {
            return false;
        }
        // Compared for exact equality only: any other time, earlier or later,
        // means that the file was written since it was read.
        if (mHost.FileModificationTime(mFileName) == mFileTime) {
            return false;
        }
        return ReadINIFile(mFileName);
    } catch (...) {
        return false;
    }
}

} // namespace kirva
