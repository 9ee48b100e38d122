// The settings file shipped in the data folder, read as the program reads it.

#include "MGeneratedSet.h"
#include "MPointerFileReader.h"
#include "pointers/MPointerScheme.h"
#include "tests/fake/CFakeHost.h"

#include <gtest/gtest.h>
#include <set>
#include <span>
#include <string>

namespace kirva::testing {
namespace {

const std::set<std::u16string> kAnimatedRoles{u"AppStarting", u"Wait"};

TEST(ShippedSettingsFile, IsCp932WithCrLfLinesThatAreSectionsOrEntries) {
    const FileBytes bytes = ReadFileBytes(GeneratedPointerSet().data / "KIRVA_pointer.ini");
    ASSERT_GE(bytes.size(), 2U);
    EXPECT_EQ(bytes[bytes.size() - 2], '\r');
    EXPECT_EQ(bytes.back(), '\n');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF without CR at byte " << i;
        }
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR without LF at byte " << i;
        }
    }

    CFakeHost host;
    std::u16string text(bytes.size(), u'\0');
    text.resize(host.DecodeAnsi(std::as_bytes(std::span(bytes)), text));
    // Bytes that are not valid code page 932 decode to characters that encode
    // back differently, so only a valid file comes back byte for byte.
    EXPECT_EQ(Cp932(Utf8(text)), std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        << "bytes that are not code page 932";
    // A line the reader would store under a key the program never asks for,
    // such as a would-be comment "; Arrow=x.cur", is a mistake in this file.
    std::size_t start = 0;
    for (std::size_t end = text.find(u"\r\n"); end != std::u16string::npos; end = text.find(u"\r\n", start)) {
        const std::u16string line = text.substr(start, end - start);
        start = end + 2;
        SCOPED_TRACE(Utf8(line));
        if (line.starts_with(u'[')) {
            EXPECT_TRUE(line.ends_with(u']'));
            EXPECT_EQ(line.find(u'='), std::u16string::npos);
            continue;
        }
        const std::size_t equals = line.find(u'=');
        ASSERT_NE(equals, std::u16string::npos) << "a line that is neither a section nor an entry";
        bool isRole = false;
        for (const std::u16string& role : PointerRoles()) {
            isRole = isRole || line.substr(0, equals) == role;
        }
        EXPECT_TRUE(isRole) << "key is not a pointer role";
    }
}

TEST(ShippedSettingsFile, ReaderMapsEveryRoleToItsOwnGeneratedFile) {
    const auto files = RoleFiles();
    std::set<std::filesystem::path> named;
    for (const std::u16string& role : PointerRoles()) {
        SCOPED_TRACE(Utf8(role));
        const auto file = files.find(role);
        ASSERT_NE(file, files.end()) << "no file named for the role";
        EXPECT_TRUE(std::filesystem::is_regular_file(file->second)) << file->second;
        EXPECT_EQ(file->second.extension(), kAnimatedRoles.contains(role) ? ".ani" : ".cur");
        EXPECT_TRUE(named.insert(file->second).second) << "file shared with another role";
    }
    // The data folder ships as it is, so it must hold nothing else.
    for (const auto& entry : std::filesystem::directory_iterator(GeneratedPointerSet().data)) {
        EXPECT_TRUE(named.contains(entry.path()) || entry.path().filename() == "KIRVA_pointer.ini")
            << "stray file " << entry.path();
    }
}

} // namespace
} // namespace kirva::testing
