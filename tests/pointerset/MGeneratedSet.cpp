/*
 * Runs the pointer generator for the tests and tells them where its output lies. The first call of
 * GeneratedPointerSet makes a temporary folder, runs the generator through the shell and keeps the
 * paths; later calls return the same set, so tests share these files and must not change them.
 * RoleFiles finds the file of each role through the generated settings file, which it loads with
 * CINIFile on a fake host.
 */
#include "MGeneratedSet.h"

#include "MPointerFileReader.h"
#include "pointers/MPointerScheme.h"
#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kirva::testing {
namespace {

constexpr std::u16string_view kSettingsPath = u"C:\\Tool\\data\\KIRVA_pointer.ini";

// Owns the temporary folder and removes it at exit.
struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kirva-pointerset-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so path is taken from pattern only
        // afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path = pattern;
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code ignored;
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        std::filesystem::remove_all(path, ignored);
    }
};

// Built by appending: GCC 12 at -O2 warns falsely (-Wrestrict) on "'" + text.
std::string Quoted(const std::filesystem::path& path) {
    std::string quoted(1, '\'');
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

GeneratedSet Generate(const std::filesystem::path& root) {
    GeneratedSet set{root / "data", root / "pointers.png", root / "hotspots.txt", root / "reference"};
    const std::string command = Quoted(KIRVA_POINTERGEN) + " --sources " + Quoted(KIRVA_POINTER_SOURCES) +
                                " --renderer " + Quoted(KIRVA_RSVG_CONVERT) + " --data " + Quoted(set.data) +
                                " --sheet " + Quoted(set.sheet) + " --hotspots " + Quoted(set.hotspots) +
                                " --reference " + Quoted(set.reference);
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("the generator failed: " + command);
    }
    return set;
}

} // namespace

const GeneratedSet& GeneratedPointerSet() {
    static const TemporaryFolder folder;
    // If Generate throws, set stays uninitialised and the next call runs the generator again in
    // the same folder.
    static const GeneratedSet set = Generate(folder.path);
    return set;
}

std::map<std::u16string, std::filesystem::path> RoleFiles() {
    const FileBytes bytes = ReadFileBytes(GeneratedPointerSet().data / "KIRVA_pointer.ini");
    CFakeHost host;
    host.AddFile(kSettingsPath, std::string(bytes.begin(), bytes.end()));
    CINIFile settings(host);
    if (!settings.ReadINIFile(std::u16string(kSettingsPath))) {
        throw std::runtime_error("the settings reader did not load KIRVA_pointer.ini");
    }
    std::map<std::u16string, std::filesystem::path> files;
    for (const std::u16string& role : PointerRoles()) {
        std::string value = Utf8(settings.Value(role));
        // A role without a value is left out of the map, so callers that need every role must
        // check the size.
        if (!value.empty()) {
            // The value is relative to the data folder, with Windows separators.
            std::replace(value.begin(), value.end(), '\\', '/');
            files[role] = GeneratedPointerSet().data / value;
        }
    }
    return files;
}

} // namespace kirva::testing
