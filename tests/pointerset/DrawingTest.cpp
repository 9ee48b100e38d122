// The drawings the set is rendered from, and the generator's reading of them.

#include "MPointerFileReader.h"
#include "MPointerRoles.h"
#include "MSvgDrawing.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace kirva::testing {
namespace {

using pointergen::CSvgDrawing;

std::string ReadText(const std::filesystem::path& path) {
    const FileBytes bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::string Document(const std::string& inside, const std::string& viewBox = "0 0 32 32") {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"" +
           viewBox + "\">\n" + inside + "\n</svg>\n";
}

const std::string kHotspot = "<circle id=\"hotspot\" cx=\"1.5\" cy=\"1.5\" r=\"0.5\"/>";

TEST(Drawings, EveryRoleHasOneWithAHotspotAndTheAnimatedOnesASpinner) {
    const std::filesystem::path folder = KIRVA_POINTER_SOURCES;
    std::set<std::string> expected{"style.css"};
    for (const pointergen::CPointerRole& role : pointergen::PointerRoles()) {
        // The drawing on the design grid, and the one of its own for 48 px
        // where the role has one, which clicks at the pixel that the design
        // drawing names at 48 px: redrawn, the pointer keeps its click point.
        std::optional<pointergen::CPixel> at48;
        for (const auto& [suffix, grid] : {std::pair{".svg", 32}, std::pair{".48.svg", 48}}) {
            const std::string name = std::string(role.role) + suffix;
            if (grid != 32 && !std::filesystem::exists(folder / name)) {
                continue;
            }
            expected.insert(name);
            SCOPED_TRACE(name);
            try {
                const CSvgDrawing drawing(ReadText(folder / name), name, grid);
                EXPECT_EQ(drawing.HasSpinner(), role.frameCount > 1);
                const pointergen::CPixel pixel = drawing.HotspotPixel(48);
                if (at48) {
                    EXPECT_EQ(pixel.x, at48->x) << "hotspot at 48 px";
                    EXPECT_EQ(pixel.y, at48->y) << "hotspot at 48 px";
                }
                at48 = pixel;
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        }
    }
    // A drawing that no role uses would be left out of the set unnoticed.
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        found.insert(entry.path().filename().string());
    }
    EXPECT_EQ(found, expected);
}

TEST(Drawings, OnesThatAreNotPlainDrawingsOnTheGridAreRefused) {
    const std::string outside = "outside the document is not allowed";
    const struct {
        const char* why;
        std::string text;
        std::string because; // a part of the message
    } cases[] = {
        {"not SVG", "<html><circle id=\"hotspot\" cx=\"1\" cy=\"1\"/></html>", "not an SVG document"},
        {"another grid", Document(kHotspot, "0 0 24 24"), "grid viewBox=\"0 0 32 32\""},
        {"no hotspot", Document("<path d=\"M 0 0 L 4 4 Z\"/>"), "no circle"},
        {"a hotspot that is not a circle", Document("<rect id=\"hotspot\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>"),
         "no circle"},
        {"a hotspot with units", Document("<circle id=\"hotspot\" cx=\"1.5mm\" cy=\"1.5\" r=\"0.5\"/>"), "plain cx"},
        {"a hotspot off the grid", Document("<circle id=\"hotspot\" cx=\"32.5\" cy=\"1.5\" r=\"0.5\"/>"),
         "outside the grid"},
        {"a hotspot on the edge of a pixel", Document("<circle id=\"hotspot\" cx=\"16\" cy=\"16.5\" r=\"0.5\"/>"),
         "middle of a pixel"},
        {"a hotspot off the middle of a pixel", Document("<circle id=\"hotspot\" cx=\"2.5\" cy=\"29.15\" r=\"0.5\"/>"),
         "middle of a pixel"},
        {"a moved hotspot", Document("<g transform=\"translate(4 0)\">" + kHotspot + "</g>"), "transformed"},
        {"an image elsewhere", Document(kHotspot + "<image xlink:href=\"file:///etc/passwd\"/>"), outside},
        {"a link elsewhere", Document(kHotspot + "<use href=\"other.svg#arrow\"/>"), outside},
        {"an included file",
         Document(kHotspot +
                  "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"/etc/passwd\" parse=\"text\"/>"),
         outside},
        {"a paint elsewhere", Document(kHotspot + "<path fill=\"url(other.svg#green)\" d=\"M 0 0\"/>"), outside},
        {"a paint elsewhere behind a character reference",
         Document(kHotspot + "<path fill=\"u&#x72;l(other.svg#green)\" d=\"M 0 0\"/>"), outside},
        {"a paint elsewhere in a style sheet",
         Document(kHotspot + "<style><![CDATA[.a { fill: url(x.svg#a) }]]></style>"), outside},
        {"a spinner turned otherwise", Document(kHotspot + "<g id=\"spinner\" transform=\"translate(1 1)\"/>"),
         "rotate(angle cx cy)"},
        {"an unterminated tag", Document(kHotspot + "<path d=\"M 0 0\""), "not a well-formed XML document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            const CSvgDrawing drawing(c.text, "test.svg");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.because), std::string::npos) << error.what();
        }
    }
}

TEST(Drawings, TheRenderedDocumentKeepsTheGridAndTurnsTheSpinner) {
    const CSvgDrawing drawing(Document("<!-- <circle id=\"hotspot\"> in a comment is no hotspot -->" + kHotspot +
                                       "<g id=\"spinner\" transform=\"rotate(10, 16 16)\"><path d=\"M 0 0\"/></g>"),
                              "test.svg");
    EXPECT_DOUBLE_EQ(drawing.Hotspot().x, 1.5);
    // The pixel that the point falls in: 1.5 units is pixel 12 at 256 px,
    // 2.25 at 48 px and 1.5 at 32 px.
    EXPECT_EQ(drawing.HotspotPixel(256).x, 12);
    EXPECT_EQ(drawing.HotspotPixel(48).x, 2);
    EXPECT_EQ(drawing.HotspotPixel(32).y, 1);
    const std::string big = drawing.RenderDocument(256, 0.25, ".a { fill: red; }");
    // The drawing is not moved to put its hotspot anywhere: that would blur
    // every straight edge by a fraction of a pixel.
    EXPECT_NE(big.find("viewBox=\"0 0 32 32\" width=\"256\" height=\"256\""), std::string::npos) << big;
    EXPECT_NE(big.find("<style type=\"text/css\"><![CDATA[\n.a { fill: red; }]]></style>"), std::string::npos);
    EXPECT_NE(big.find("transform=\"rotate(100 16 16)\""), std::string::npos) << big;
    // A drawing of its own for 48 px lies on the grid of 48 px.
    const std::string own = "<circle id=\"hotspot\" cx=\"24.5\" cy=\"2.5\" r=\"0.5\"/>";
    EXPECT_EQ(CSvgDrawing(Document(own, "0 0 48 48"), "test.48.svg", 48).HotspotPixel(48).x, 24);
    EXPECT_THROW(CSvgDrawing(Document(own), "test.48.svg", 48), std::runtime_error) << "on the design grid";
    for (const char* style : {"]]>", ".a { fill: url(look.svg#green); }"}) {
        EXPECT_THROW((void)drawing.RenderDocument(32, 0.0, style), std::runtime_error) << style;
    }
}

// The generator stops with a message and status 1, and writes no pointer
// files, when a drawing is missing or the renderer fails.
TEST(Drawings, TheGeneratorStopsWhenADrawingIsMissingOrTheRendererFails) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("kirva-drawing-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "sources");
    for (const auto& entry : std::filesystem::directory_iterator(KIRVA_POINTER_SOURCES)) {
        if (entry.path().filename() != "Hand.svg") {
            std::filesystem::copy(entry.path(), root / "sources");
        }
    }
    const struct {
        const char* why;
        std::string sources;
        std::string renderer;
    } cases[] = {
        {"a drawing is missing", (root / "sources").string(), KIRVA_RSVG_CONVERT},
        {"the renderer fails", KIRVA_POINTER_SOURCES, "false"},
        {"there is no renderer", KIRVA_POINTER_SOURCES, (root / "no-renderer").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::filesystem::path data = root / "data";
        const std::string command = std::string("'") + KIRVA_POINTERGEN + "' --sources '" + c.sources +
                                    "' --renderer '" + c.renderer + "' --data '" + data.string() + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_FALSE(std::filesystem::exists(data));
    }
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace kirva::testing
