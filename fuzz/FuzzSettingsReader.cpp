// The settings reader over arbitrary bytes, loaded through the fake host, then
// reloaded with a second file, against a reference model of the rules: the
// lines found in the bytes and each decoded on its own, only the space U+0020
// trimmed, the key before the first "=", the last line of a key winning in any
// A-Z letter case with the later spelling, and a later load adding to the
// entries of the earlier one. Every entry of the model must be found, under
// its own spelling and in other letter cases, and keys that the model does not
// hold must yield the empty text, among them keys with letters beyond A to Z
// in the other case.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/MFuzzCheck.h"
#include "fuzz/MReferenceLines.h"
#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"
#include "tests/fake/MCodePage.h"

namespace {

using kirva::fuzz::Check;
using kirva::fuzz::ReferenceLines;

constexpr std::u16string_view kPath = u"C:\\Tool\\data\\KIRVA_pointer.ini";

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The other case of a letter beyond A to Z that code page 932 holds (the
// full-width Latin, Greek and Cyrillic letters), which keys do not fold; any
// other character as it is.
char16_t OtherCaseBeyondAToZ(char16_t c) {
    const struct {
        char16_t upper;
        char16_t lower;
        char16_t count;
    } alphabets[] = {
        {u'\uFF21', u'\uFF41', 26}, {u'\u0391', u'\u03B1', 25}, {u'\u0410', u'\u0430', 32}, {u'\u0401', u'\u0451', 1}};
    for (const auto& letters : alphabets) {
        if (c >= letters.upper && c < letters.upper + letters.count) {
            return static_cast<char16_t>(c - letters.upper + letters.lower);
        }
        if (c >= letters.lower && c < letters.lower + letters.count) {
            return static_cast<char16_t>(c - letters.lower + letters.upper);
        }
    }
    return c;
}

std::u16string Map(std::u16string text, char16_t (*change)(char16_t)) {
    for (char16_t& c : text) {
        c = change(c);
    }
    return text;
}

std::u16string Trim(std::u16string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == u' ') {
        ++first;
    }
    while (last > first && text[last - 1] == u' ') {
        --last;
    }
    return std::u16string(text.substr(first, last - first));
}

// The load reads the file in the pieces that the fuzz build defines
// (fuzz/CMakeLists.txt): a reader that ignored the definition would read these
// short inputs in one piece, and they would cross no piece end and hold no
// line longer than a piece.
void CheckPieceSize(const kirva::testing::CFakeHost& host, std::size_t length) {
    if (length == 0) {
        return; // an empty file is not read
    }
    const std::string read = "read " + kirva::testing::Utf8(kPath) + " ";
    const std::size_t first = std::min<std::size_t>(length, KIRVA_SETTINGS_PIECE_BYTES);
    const kirva::testing::Calls reads = host.CallsStartingWith({read});
    Check(!reads.empty() && reads.front() == read + std::to_string(first),
          "the load does not read in the pieces the fuzz build defines");
}

// Folded key -> value.
using Model = std::map<std::u16string, std::u16string>;

void AddToModel(std::string_view file, Model& model) {
    for (const std::string& bytes : ReferenceLines(file)) {
        std::u16string text;
        kirva::testing::AppendCp932AsUtf16({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}, text);
        const std::u16string line = Trim(text);
        std::size_t equals = 0;
        while (equals < line.size() && line[equals] != u'=') {
            ++equals;
        }
        if (equals == line.size() || equals == 0) {
            continue;
        }
        const std::u16string key = Trim(std::u16string_view(line).substr(0, equals));
        model[Map(key, Upper)] = Trim(std::u16string_view(line).substr(equals + 1));
    }
}

void CheckAgainstModel(const kirva::CINIFile& settings, const Model& model) {
    const auto expected = [&model](const std::u16string& key) {
        const auto found = model.find(Map(key, Upper));
        return found == model.end() ? std::u16string() : found->second;
    };
    for (const auto& [key, value] : model) {
        Check(settings.Value(key) == value, "an entry of the model is not found under its key");
        Check(settings.Value(Map(key, Lower)) == value, "an entry is not found in lower case");
        const std::u16string probes[] = {key + u"x", key.substr(0, key.size() - 1), u" " + key, key + u"\r",
                                         // Other letters in the other case name another key.
                                         Map(key, OtherCaseBeyondAToZ), Map(Map(key, Lower), OtherCaseBeyondAToZ)};
        for (const std::u16string& probe : probes) {
            Check(settings.Value(probe) == expected(probe), "a key the model does not hold yields a value");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte says where the first file ends and the second begins.
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.size() * data[0] / 255;
    const std::string_view first = rest.substr(0, split);
    const std::string_view second = rest.substr(split);

    kirva::testing::CFakeHost host;
    kirva::CINIFile settings(host);
    Model model;

    host.AddFile(kPath, std::string(first), 1);
    Check(settings.ReadINIFile(std::u16string(kPath)), "the load failed");
    CheckPieceSize(host, first.size());
    AddToModel(first, model);
    CheckAgainstModel(settings, model);

    host.AddFile(kPath, std::string(second), 2);
    Check(settings.ReloadIfModified(), "the reload failed");
    AddToModel(second, model);
    CheckAgainstModel(settings, model);
    Check(!settings.ReloadIfModified(), "a reload of the untouched file read it again");
    Check(host.OpenFileCount() == 0, "the file was left open");
    return 0;
}
