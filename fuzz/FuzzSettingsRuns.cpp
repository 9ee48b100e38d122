// The cutting of settings file bytes into runs that decode in one call,
// against the line rules applied one byte at a time:
// - every line lies whole in exactly one run, in file order, and a run holds
//   no more than its size limit unless it is one line;
// - no CR inside a run follows a byte of 0x80 or above, which a lead byte
//   could be;
// - a run decoded in one call, with the converter of the system (which does
//   swallow a CR after a lead byte), splits into exactly the lines that
//   decoding each line of it on its own gives;
// - with a converter that cannot swallow anything, decoding the whole file
//   and splitting the text gives the same lines as the runs do.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/MFuzzCheck.h"
#include "fuzz/MReferenceLines.h"
#include "settings/MSettingsLines.h"
#include "tests/fake/MCodePage.h"

namespace {

using kirva::fuzz::Check;
using kirva::fuzz::ReferenceLines;

std::u16string Decode(std::string_view bytes) {
    std::u16string text;
    kirva::testing::AppendCp932AsUtf16({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}, text);
    return text;
}

// One character for each byte: nothing can be swallowed.
std::u16string Widen(std::string_view bytes) {
    std::u16string text;
    for (const char c : bytes) {
        text += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return text;
}

std::vector<std::u16string> TextLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    kirva::ForEachLine(text, [&lines](std::u16string_view line) { lines.emplace_back(line); });
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte sets the size limit of a run, small enough to be reached.
    const std::size_t maxRunBytes = 1 + data[0] % 64;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::vector<std::string> lines = ReferenceLines(file);
    std::vector<std::string> runLines;
    std::vector<std::u16string> wideRunLines;
    kirva::CSettingsRuns runs({reinterpret_cast<const std::byte*>(file.data()), file.size()}, maxRunBytes);
    kirva::SettingsRun run;
    while (runs.Next(run)) {
        const std::string_view bytes(reinterpret_cast<const char*>(run.bytes.data()), run.bytes.size());
        const std::vector<std::string> own = ReferenceLines(bytes);
        Check(!run.oneLine || own.size() == 1, "a run of one line holds a break");
        Check(run.oneLine || own.size() > 1, "a run of several lines holds no break");
        Check(own.size() == 1 || bytes.size() <= maxRunBytes, "a run of several lines is longer than its limit");
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            Check(bytes[i] != '\r' || static_cast<unsigned char>(bytes[i - 1]) < 0x80,
                  "a CR inside a run follows a byte that may be a lead byte");
        }
        // Decoded in one call, the run gives the lines that decoding each of
        // its lines alone gives.
        std::vector<std::u16string> oneByOne;
        for (const std::string& line : own) {
            oneByOne.push_back(Decode(line));
        }
        Check(TextLines(Decode(bytes)) == oneByOne, "decoding a run differs from decoding its lines one by one");
        runLines.insert(runLines.end(), own.begin(), own.end());
        const std::vector<std::u16string> wide = TextLines(Widen(bytes));
        wideRunLines.insert(wideRunLines.end(), wide.begin(), wide.end());
    }
    Check(runLines == lines, "the runs do not hold exactly the lines of the file");
    Check(TextLines(Widen(file)) == wideRunLines, "the runs split differently from the whole text");
    Check(ReferenceLines(std::u16string_view(Widen(file))) == wideRunLines, "the text lines break the line rules");
    return 0;
}
